/*
 * Tests for the document model's Diff and its JSON form. Each Diff test builds the Loaded fixture,
 * edits a copy, and compares the two. Runs are matched to loaded runs by their origin string and
 * reported as RunChange entries with the new pieces. Text given to a story that loaded with no
 * runs comes back as a StoryChange. Spreadsheet cell fonts and removed groups come back as
 * sheetFonts and ungrouped. The JSON tests check that Document and Changes cross unchanged and
 * that JSON with missing members or unknown values throws json::JsonError.
 */
#include <gtest/gtest.h>

#include "office/DocumentModel.h"
#include "office/Json.h"

namespace {

using namespace office;

// kVnTimeBold differs from kVnTime only in its third field, and kArial only in its font, so a test
// can change one attribute at a time.
const CharFormat kVnTime{u".VnTime", 12, false, false};
const CharFormat kVnTimeBold{u".VnTime", 12, true, false};
const CharFormat kArial{u"Arial", 12, false, false};

// The origin ties a run to the loaded run it came from, and Diff uses it to group edits. Expected
// pieces are built with an empty origin because the pieces a RunChange carries have none.
office::Run Text(std::u16string text, CharFormat format, std::string origin) {
    return office::Run{std::move(text), std::move(format), RunKind::Text, std::move(origin)};
}
// Only kind and id are set; every other field keeps its default, so a story built here, like the
// header below, has no runs.
Story MakeStory(StoryKind kind, std::string id) {
    Story story;
    story.kind = kind;
    story.id = std::move(id);
    return story;
}
// A paragraph end carries kParagraphEndText, a default format and no origin. Story::Text includes
// it, and the first test shows it as "\r".
office::Run ParagraphEnd() {
    return office::Run{std::u16string(kParagraphEndText), {}, RunKind::ParagraphEnd, {}};
}

// Main text: "Tieng Viet|bold" then a second paragraph "hai".
Document Loaded() {
    // Main story runs by index: 0 "Tieng Viet ", 1 "dam" (bold), 2 paragraph end, 3 "hai", 4
    // paragraph end. The tests below insert and erase at these indexes. Each call builds a fresh
    // equal copy, so Diff(Loaded(), Loaded()) compares equal documents.
    Document d;
    d.family = Family::Text;
    d.filter = "MS Word 97";
    d.containers.push_back(Container{u"Standard", false, true, false});
    Story main = MakeStory(StoryKind::MainText, "main");
    main.runs = {Text(u"Tieng Viet ", kVnTime, "0.0.0"), Text(u"dam", kVnTimeBold, "0.0.1"),
                 ParagraphEnd(), Text(u"hai", kVnTime, "0.1.0"), ParagraphEnd()};
    Story header = MakeStory(StoryKind::Header, "hdr");
    header.container = 1;
    header.headerFooter = HeaderFooterIndex::FirstPage;
    Story cell = MakeStory(StoryKind::Cell, "cell");
    cell.row = 2;
    cell.column = 3;
    cell.runs = {Text(u"o", kVnTime, "c.0")};
    d.stories = {main, header, cell};
    return d;
}

TEST(DocumentModelTest, StoryTextCountsParagraphEnds) {
    // "Tieng Viet " and "dam" give 14 units, then "\r", "hai" and "\r": each paragraph end adds
    // one unit to Text.
    EXPECT_EQ(Loaded().stories[0].Text(), u"Tieng Viet dam\rhai\r");
}

TEST(DocumentModelTest, UnchangedDocumentHasNoChanges) {
    EXPECT_TRUE(Diff(Loaded(), Loaded()).empty());
}

TEST(DocumentModelTest, ChangedTextAndFontOfOneRun) {
    Document edited = Loaded();
    edited.stories[0].runs[0] = Text(u"Tiếng Việt ", kArial, "0.0.0");
    // The main story had runs when loaded, so the edit is reported only as a run change, with the
    // old text and one piece in the new font; no story change appears.
    Changes changes = Diff(Loaded(), edited);
    ASSERT_EQ(changes.runs.size(), 1u);
    EXPECT_EQ(changes.runs[0].origin, "0.0.0");
    EXPECT_EQ(changes.runs[0].oldText, u"Tieng Viet ");
    ASSERT_EQ(changes.runs[0].pieces.size(), 1u);
    EXPECT_EQ(changes.runs[0].pieces[0].text, u"Tiếng Việt ");
    EXPECT_EQ(changes.runs[0].pieces[0].format, kArial);
    EXPECT_TRUE(changes.stories.empty());
}

TEST(DocumentModelTest, SplitRunKeepsItsOriginAndSendsEveryPiece) {
    Document edited = Loaded();
    auto& runs = edited.stories[0].runs;
    runs[0] = Text(u"Tiếng ", kArial, "0.0.0");
    // Both halves keep origin "0.0.0", so Diff gathers them into the one RunChange for that
    // origin, in document order. Their different formats keep them as two pieces.
    runs.insert(runs.begin() + 1, Text(u"Viet ", kVnTime, "0.0.0"));
    Changes changes = Diff(Loaded(), edited);
    ASSERT_EQ(changes.runs.size(), 1u);
    EXPECT_EQ(changes.runs[0].pieces,
              (std::vector<office::Run>{Text(u"Tiếng ", kArial, ""), Text(u"Viet ", kVnTime, "")}));
}

TEST(DocumentModelTest, PiecesInOneFormatAreMergedAndAnUnchangedSplitIsNoChange) {
    Document edited = Loaded();
    auto& runs = edited.stories[0].runs;
    runs[0] = Text(u"Tieng ", kVnTime, "0.0.0");
    // Adjacent pieces in one format merge into "Tieng Viet " in kVnTime, which equals the loaded
    // run, so the split alone is no change.
    runs.insert(runs.begin() + 1, Text(u"Viet ", kVnTime, "0.0.0"));
    EXPECT_TRUE(Diff(Loaded(), edited).empty());
}

TEST(DocumentModelTest, AddedTextJoinsTheRunBeforeItOrAfterItAtAParagraphStart) {
    Document edited = Loaded();
    auto& runs = edited.stories[0].runs;
    // "+" after the bold run (before the paragraph end), "^" at the start of paragraph 2.
    runs.insert(runs.begin() + 2, Text(u"+", kVnTimeBold, ""));
    // After the first insert the runs are dam(1), "+"(2), paragraph end(3), hai(4). Inserting at 4
    // puts "^" before "hai". Origin-less "+" follows "dam" in its paragraph and joins it as
    // "dam+". "^" has no run before it in paragraph 2, so it joins the run after it as "^hai".
    runs.insert(runs.begin() + 4, Text(u"^", kVnTime, ""));
    Changes changes = Diff(Loaded(), edited);
    ASSERT_EQ(changes.runs.size(), 2u);
    EXPECT_EQ(changes.runs[0].origin, "0.0.1");
    EXPECT_EQ(changes.runs[0].pieces, (std::vector<office::Run>{Text(u"dam+", kVnTimeBold, "")}));
    EXPECT_EQ(changes.runs[1].origin, "0.1.0");
    EXPECT_EQ(changes.runs[1].pieces, (std::vector<office::Run>{Text(u"^hai", kVnTime, "")}));
}

TEST(DocumentModelTest, DeletedRunHasNoPieces) {
    Document edited = Loaded();
    // Erasing index 1 removes "dam" entirely. Its origin then appears with no pieces, which is how
    // a deletion is reported.
    edited.stories[0].runs.erase(edited.stories[0].runs.begin() + 1);
    Changes changes = Diff(Loaded(), edited);
    ASSERT_EQ(changes.runs.size(), 1u);
    EXPECT_EQ(changes.runs[0].origin, "0.0.1");
    EXPECT_TRUE(changes.runs[0].pieces.empty());
}

// An empty paragraph has a run without text, whose format is that of the paragraph's
// mark: a new format is a change of it, with one empty piece; a run whose text is all
// deleted still has none.
TEST(DocumentModelTest, TheRunOfAnEmptyParagraphSendsItsNewFormat) {
    Document loaded = Loaded();
    // The new empty paragraph puts an empty run at index 5 and its paragraph end at 6. Index 3 is
    // still "hai".
    loaded.stories[0].runs.push_back(Text(u"", kVnTime, "0.2.0"));
    loaded.stories[0].runs.push_back(ParagraphEnd());
    Document edited = loaded;
    edited.stories[0].runs[5].format = kArial;
    edited.stories[0].runs[3].text.clear();  // "hai" deleted
    Changes changes = Diff(loaded, edited);
    ASSERT_EQ(changes.runs.size(), 2u);
    EXPECT_EQ(changes.runs[0].origin, "0.1.0");
    // "hai" now has no text, so it is reported as a deletion with no pieces, even though its run
    // is still present with a format.
    EXPECT_TRUE(changes.runs[0].pieces.empty());
    EXPECT_EQ(changes.runs[1].origin, "0.2.0");
    EXPECT_EQ(changes.runs[1].oldText, u"");
    EXPECT_EQ(changes.runs[1].pieces, (std::vector<office::Run>{Text(u"", kArial, "")}));
    // An empty run whose format is unchanged is not itself a change.
    EXPECT_TRUE(Diff(loaded, loaded).empty());
}

TEST(DocumentModelTest, TextGivenToAnEmptyStoryIsAStoryChange) {
    Document edited = Loaded();
    // The header loaded with no runs, so no origin can claim this text. It is reported under the
    // story id, and the two same-format runs merge into one piece.
    edited.stories[1].runs = {Text(u"Trang ", kArial, ""), Text(u"đầu", kArial, "")};
    Changes changes = Diff(Loaded(), edited);
    EXPECT_TRUE(changes.runs.empty());
    ASSERT_EQ(changes.stories.size(), 1u);
    EXPECT_EQ(changes.stories[0].story, "hdr");
    EXPECT_EQ(changes.stories[0].pieces,
              (std::vector<office::Run>{Text(u"Trang đầu", kArial, "")}));
}

TEST(DocumentModelTest, OriginsUnknownToTheLoadedStoryCountAsAddedText) {
    Document edited = Loaded();
    // "elsewhere" is no origin of the cell story, so "x" is added text and joins the run before
    // it, "o", as "ox".
    edited.stories[2].runs.push_back(Text(u"x", kVnTime, "elsewhere"));
    Changes changes = Diff(Loaded(), edited);
    ASSERT_EQ(changes.runs.size(), 1u);
    EXPECT_EQ(changes.runs[0].pieces, (std::vector<office::Run>{Text(u"ox", kVnTime, "")}));
}

TEST(DocumentModelTest, DocumentAndChangesCrossAsJsonUnchanged) {
    Document d = Loaded();
    // A lone high surrogate checks that the JSON form keeps unpaired UTF-16 units.
    d.stories[0].runs[0].text = std::u16string(u"lone \xD800 surrogate");
    Story shape = MakeStory(StoryKind::Shape, "s1");
    shape.container = 2;
    shape.shapeType = 6;
    shape.parent = "g0";
    shape.inHeaderFooter = true;
    shape.hasText = false;
    shape.name = u"Nhóm 1";
    d.stories.push_back(shape);
    Story part = MakeStory(StoryKind::Footer, "f.left");
    part.part = HeaderPart::Left;
    part.runs = {Text(u"Trang ", kArial, "f.0"), office::Run{u"&P", {}, RunKind::Field, {}}};
    d.stories.push_back(part);
    d.stories.push_back(MakeStory(StoryKind::Footnote, "fn"));
    d.stories.back().runs = {office::Run{std::u16string(kCellEndText), {}, RunKind::CellEnd, {}}};
    Story art = MakeStory(StoryKind::WordArt, "a1");
    art.inlineShape = true;
    art.anchor = "hdr";
    d.stories.push_back(art);
    Story field = MakeStory(StoryKind::FormField, "ff.0");
    field.fieldType = 83;
    d.stories.push_back(field);
    // The stories added above cover the shape, header part, inline, anchor and field members, so
    // comparing whole stories checks that each of them crosses.
    EXPECT_EQ(DocumentFromJson(DocumentToJson(d)).stories, d.stories);
    Document back = DocumentFromJson(DocumentToJson(d));
    EXPECT_EQ(back.filter, "MS Word 97");
    EXPECT_EQ(back.containers, d.containers);

    Changes c;
    // One change with two pieces and one deletion with none both have to survive the round trip.
    c.runs.push_back(
        RunChange{"0.0.0", u"Tieng", {Text(u"Tiếng", kArial, ""), Text(u"!", kVnTimeBold, "")}});
    c.runs.push_back(RunChange{"0.0.1", u"dam", {}});
    c.stories.push_back(StoryChange{"hdr", {Text(u"x", kArial, "")}});
    c.sheetFonts.push_back({2, u"Times New Roman"});
    c.ungrouped = {"shape.1.0", "shape.1.0.2"};
    EXPECT_EQ(ChangesFromJson(ChangesToJson(c)), c);
}

TEST(DocumentModelTest, SheetFontsAndDissolvedGroupsOfASpreadsheet) {
    Document loaded;
    loaded.family = Family::Spreadsheet;
    // The second container's fifth field is the only one given beyond the first.
    loaded.containers = {Container{u"Một"}, Container{u"Đồ thị", false, false, false, true}};
    Story outer = MakeStory(StoryKind::Shape, "shape.1.0");
    outer.shapeType = 6;
    Story inner = MakeStory(StoryKind::Shape, "shape.1.0.1");
    inner.shapeType = 6;
    inner.parent = outer.id;
    Story box = MakeStory(StoryKind::Shape, "shape.1.0.1.0");
    box.shapeType = 17;
    box.parent = inner.id;
    box.runs = {Text(u"hop", kVnTime, "b.0")};
    // Three nested shapes: outer contains inner, and inner contains the text box.
    loaded.stories = {outer, inner, box};
    EXPECT_EQ(DocumentFromJson(DocumentToJson(loaded)).containers, loaded.containers);

    Document edited = loaded;
    edited.containers[1].cellFont = u"Arial";
    // Erasing the first two stories removes both group shapes; the box's parent is cleared to
    // match.
    edited.stories.erase(edited.stories.begin(), edited.stories.begin() + 2);
    edited.stories[0].parent.clear();
    const Changes changes = Diff(loaded, edited);
    EXPECT_EQ(changes.ungrouped, (std::vector<std::string>{"shape.1.0", "shape.1.0.1"}));
    // The font was set on containers[1] and is reported as sheet 2, so sheet numbers in Changes
    // count from one.
    EXPECT_EQ(changes.sheetFonts, (std::vector<SheetFontChange>{{2, u"Arial"}}));
    // The box's only run is unchanged, so removing its groups produces no run change.
    EXPECT_TRUE(changes.runs.empty());
    EXPECT_EQ(DocumentFromJson(DocumentToJson(edited)).containers[1].cellFont, u"Arial");
    edited.containers[0].locked = true;
    EXPECT_EQ(DocumentFromJson(DocumentToJson(edited)).containers, edited.containers);
}

TEST(DocumentModelTest, MalformedDocumentJsonIsRefused) {
    // This lacks containers and stories.
    EXPECT_THROW(DocumentFromJson("{\"family\":\"text\"}"), json::JsonError);
    // "drawing" is no family the reader accepts.
    EXPECT_THROW(DocumentFromJson("{\"family\":\"drawing\",\"containers\":[],\"stories\":[]}"),
                 json::JsonError);
    // A run entry carrying only "o" is refused.
    EXPECT_THROW(ChangesFromJson("{\"runs\":[{\"o\":\"x\"}],\"stories\":[]}"), json::JsonError);
}

}  // namespace

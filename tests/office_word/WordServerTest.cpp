/*
 * These tests drive the Word automation server through late-bound calls (Get, Put, Call, Item) on
 * Variants, against documents the WordTest fixture builds in memory. Each test stores a Document
 * in docs_ by path and opens it through Documents.Open, and the server's loader reads it from
 * there. A save hands the edited document and its format to a callback that fills saved_ and
 * savedFormat_, and a visible Word reports its file paths into shown_. Before each test the
 * fixture registers the server and creates word_. After each test it unregisters the server,
 * clears injected faults and stops and clears the call journal, so faults and journaling never
 * carry over between tests.
 */
#include <functional>

#include "../OwnProcesses.h"
#include "WordTestSupport.h"
#include "win/CodePage.h"

namespace {

using ole::Variant;
using wordtest::CellEnd;
using wordtest::ErrorOf;
using wordtest::Para;
using wordtest::Text;
using wordtest::TextDocument;

// An empty subclass gives the tests their own name while they use the fixture's word_, docs_,
// saved_, savedFormat_ and shown_.
class WordServerTest : public wordtest::WordTest {};

// "ab" in a table cell, then "c": a story of 6 units and 5 characters.
office::Document CellDocument() {
    // Units are a(0) b(1) cell end(2..4) c(4) \r(5), which makes 6. The cell end counts as one
    // character and spans two units. The origins r1 and r2 let office::Diff name runs, and the
    // paragraph end takes Para's default Arial.
    return TextDocument(
        {Text(u"ab", u".VnTime", "r1"), CellEnd(), Text(u"c", u"Arial", "r2"), Para()});
}

TEST_F(WordServerTest, CharactersCountUnitsAndACellEndAsOne) {
    const Variant range = Open(u"C:\\cell.doc", CellDocument()).Get("Range");
    EXPECT_EQ(range.Get("Text"), Variant(u"ab\r\ac\r"));
    EXPECT_EQ(range.Get("Start"), Variant(0));
    // End counts UTF-16 units, not characters, so it is 6 while Characters.Count below is 5.
    EXPECT_EQ(range.Get("End"), Variant(6));
    const Variant characters = range.Get("Characters");
    ASSERT_EQ(characters.Get("Count"), Variant(5));
    const char16_t* expected[] = {u"a", u"b", u"\r\a", u"c", u"\r"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(characters.Item(i).Get("Text"), Variant(expected[i - 1]));
    // The fourth character, "c", starts at unit 4 because the cell end before it fills units 2 and
    // 3.
    EXPECT_EQ(characters.Item(4).Get("Start"), Variant(4));
    // Item is 1-based. Index 6 is one past Count 5 and raises DISP_E_BADINDEX rather than being
    // clamped.
    EXPECT_EQ(ErrorOf([&] { characters.Item(6); }), ole::DISP_E_BADINDEX);
    // Characters(i) is Characters.Item(i).
    EXPECT_EQ(range.Get("Characters", 2).Get("Text"), Variant(u"b"));
}

TEST_F(WordServerTest, RangesFollowEditsOfTheirStory) {
    const Variant document =
        Open(u"C:\\a.doc", TextDocument({Text(u"abcde", u".VnTime", "r1"), Para()}));
    const Variant whole = document.Get("Range");
    // Start 3 and end 5 cover units 3 and 4 of "abcde\r".
    const Variant tail = document.Call("Range", 3, 5);  // "de"
    const Variant head = document.Call("Range", 0, 1);  // "a"
    const Variant characters = whole.Get("Characters");

    // Item(2) is "b" at 1..2. Writing "BB" grows the story by one to 7 units and moves tail from
    // 3..5 to 4..6.
    characters.Item(2).Put("Text", u"BB");  // two units over one: later text shifts by one
    EXPECT_EQ(whole.Get("Text"), Variant(u"aBBcde\r"));
    // head spans 0..1 and the edit starts at 1, so head's end stays at 1 and does not take in the
    // new text.
    EXPECT_EQ(head.Get("Text"), Variant(u"a"));  // an edit right after a range leaves it
    EXPECT_EQ(whole.Get("End"), Variant(7));
    EXPECT_EQ(tail.Get("Text"), Variant(u"de"));
    // The 7 characters are a, B, B, c, d, e and \r. The same Characters object reports the new
    // count without being fetched again.
    EXPECT_EQ(characters.Get("Count"), Variant(7));  // read anew on every access

    // Delete(1, 1) removes one character (Word's wdCharacter unit), the "a" at 0. Every later unit
    // shifts back by one, so tail returns from 4 to 3.
    characters.Item(1).Call("Delete", 1, 1);
    EXPECT_EQ(whole.Get("Text"), Variant(u"BBcde\r"));
    EXPECT_EQ(tail.Get("Start"), Variant(3));
    EXPECT_EQ(tail.Get("Text"), Variant(u"de"));

    // tail spanned "de" at 3..5. After the write it spans 3..6, the whole of "xyz".
    tail.Put("Text", u"xyz");  // written over: the range covers the new text
    EXPECT_EQ(tail.Get("Text"), Variant(u"xyz"));
    // Delete with no arguments removes the range's text and leaves the range collapsed at its
    // start.
    tail.Call("Delete");
    EXPECT_EQ(tail.Get("Start"), tail.Get("End"));
    EXPECT_EQ(whole.Get("Text"), Variant(u"BBc\r"));

    // A collapsed range deletes the characters after it.
    const Variant point = document.Call("Range", 0, 0);
    // A collapsed range at 0 deletes forward. Delete returns the number of characters removed: 2,
    // the "BB".
    EXPECT_EQ(point.Call("Delete", 1, 2), Variant(2));
    EXPECT_EQ(whole.Get("Text"), Variant(u"c\r"));

    // A range that ends inside replaced text ends after the new text.
    const Variant other = Open(u"C:\\b.doc", TextDocument({Text(u"abcd", u".VnTime"), Para()}));
    const Variant across = other.Call("Range", 0, 2);  // "ab"
    // "bc" at 1..3 becomes "XYZ". across ended at 2, inside the replaced text, so its end moves to
    // 4, past "XYZ".
    other.Call("Range", 1, 3).Put("Text", u"XYZ");
    EXPECT_EQ(across.Get("Text"), Variant(u"aXYZ"));
}

TEST_F(WordServerTest, WrittenTextTakesTheFormatOfTheFirstReplacedCharacter) {
    const Variant document = Open(
        u"C:\\a.doc",
        TextDocument({Text(u"ab", u".VnTime", "r1"), Text(u"cd", u"VNI-Times", "r2"), Para()}));
    const Variant range = document.Get("Range");
    // Units 1..3 cover "b" (.VnTime, r1) and "c" (VNI-Times, r2). The new character takes .VnTime
    // from "b", and the remaining "d" keeps VNI-Times.
    document.Call("Range", 1, 3).Put("Text", u"Ấ");  // over "b" (.VnTime) and "c"
    EXPECT_EQ(range.Get("Text"), Variant(u"aẤd\r"));
    EXPECT_EQ(range.Get("Characters").Item(2).Get("Font").Get("Name"), Variant(u".VnTime"));
    EXPECT_EQ(range.Get("Characters").Item(3).Get("Font").Get("Name"), Variant(u"VNI-Times"));

    // Saving sends only the changed runs: the diff names each loaded run by origin.
    document.Call("SaveAs", u"C:\\out.doc", 0);
    // Diff compares the document as loaded from docs_ with the one the save callback stored under
    // the SaveAs path. Only r1 ("ab" to "aẤ") and r2 ("cd" to "d") changed.
    const office::Changes changes = office::Diff(docs_[u"C:\\a.doc"], saved_[u"C:\\out.doc"]);
    ASSERT_EQ(changes.runs.size(), 2u);
    EXPECT_EQ(changes.runs[0].origin, "r1");
    EXPECT_EQ(changes.runs[0].pieces.at(0).text, u"aẤ");
    EXPECT_EQ(changes.runs[1].origin, "r2");
    EXPECT_EQ(changes.runs[1].pieces.at(0).text, u"d");
    // savedFormat_ is the second SaveAs argument, passed unchanged to the save callback.
    EXPECT_EQ(savedFormat_, 0);
    EXPECT_EQ(document.Get("FullName"), Variant(u"C:\\out.doc"));  // it is now that file

    // A new document has nowhere to be saved through yet.
    const Variant added = word_.Get("Documents").Call("Add");
    // Documents.Add goes through no loader, so it has no save callback, and SaveAs fails with
    // DISP_E_EXCEPTION.
    EXPECT_EQ(ErrorOf([&] { added.Call("SaveAs", u"C:\\new.doc"); }), ole::DISP_E_EXCEPTION);
}

TEST_F(WordServerTest, FontNameIsEmptyWhenMixedAndSetsEveryCharacter) {
    const Variant range =
        Open(u"C:\\a.doc", TextDocument({Text(u"ab", u".VnTime"), Text(u"cd", u"Arial"), Para()}))
            .Get("Range");
    // The range holds .VnTime and Arial text, so the name reads as an empty string rather than
    // either font.
    EXPECT_EQ(range.Get("Font").Get("Name"), Variant(u""));
    EXPECT_EQ(range.Get("Characters").Item(3).Get("Font").Get("Name"), Variant(u"Arial"));
    // Writing the name on the whole range sets it on every character, so afterwards the name reads
    // as a single font again.
    range.Get("Font").Put("Name", u"Times New Roman");
    EXPECT_EQ(range.Get("Font").Get("Name"), Variant(u"Times New Roman"));
    EXPECT_EQ(range.Get("Characters").Item(1).Get("Font").Get("Name"), Variant(u"Times New Roman"));
}

TEST_F(WordServerTest, SelectionWalksRunsOfOneFont) {
    const Variant range =
        Open(u"C:\\a.doc",
             TextDocument({Text(u"abc", u".VnTime"), Text(u"de", u"Arial"), Para(u"Arial")}))
            .Get("Range");
    range.Call("Select");
    const Variant selection = word_.Get("Selection");
    struct Step {
        const char* name;
        int start, end;      // SetRange
        int endAfterGrowth;  // Selection.End after SelectCurrentFont
        const char16_t* font;
    };
    // The story is "abc" (.VnTime, 0..3), "de" (Arial, 3..5) and "\r" (Arial, 5..6).
    // SelectCurrentFont extends End to the end of the font run at the start. From 3 that run
    // reaches 6, because the Arial paragraph mark joins it. SetRange(-5, 99) is clamped to 0..6,
    // which spans both fonts, so the name is empty.
    const Step steps[] = {
        {"from the first run's start", 0, 1, 3, u".VnTime"},
        {"from inside a run", 1, 2, 3, u".VnTime"},
        {"the next run and the paragraph end in its font", 3, 4, 6, u"Arial"},
        {"at the end of the story nothing moves", 6, 6, 6, u"Arial"},
        {"clamped to the story", -5, 99, 6, u""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        selection.Call("SetRange", step.start, step.end);
        selection.Call("SelectCurrentFont");
        EXPECT_EQ(selection.Get("End"), Variant(step.endAfterGrowth));
        EXPECT_EQ(selection.Get("Font").Get("Name"), Variant(step.font));
    }
    // SetRange replaces the grown selection. Units 2..4 are "c" and "d" across the run boundary.
    selection.Call("SetRange", 2, 4);
    EXPECT_EQ(selection.Get("Text"), Variant(u"cd"));
    EXPECT_EQ(selection.Get("Start"), Variant(2));

    // A SelectCurrentFont that does not advance, as the engine must cope with.
    ole::Faults().Add({.className = "Selection",
                       .member = "SelectCurrentFont",
                       .times = ole::kEveryCall,
                       .effect = ole::FaultEffect::Skip});
    // The fault added above skips every SelectCurrentFont call on Selection, so End stays at 1.
    // TearDown clears the fault.
    selection.Call("SetRange", 0, 1);
    selection.Call("SelectCurrentFont");
    EXPECT_EQ(selection.Get("End"), Variant(1));
}

// The office reports paragraph and cell ends without a format: each takes the format of
// the text before it (a leading one, of the text after it), so they join that text's run.
TEST_F(WordServerTest, MarksWithoutAFormatTakeTheFormatOfTheirText) {
    // These runs carry an empty format, as the office reports marks.
    const office::Run bare[] = {{u"\r", {}, office::RunKind::ParagraphEnd, {}},
                                {u"\r\a", {}, office::RunKind::CellEnd, {}}};
    // The story is \r(0), ab(1..3), \r(3), cd(4..6) and cell end(6..8), which gives 7 characters.
    // The leading \r borrows .VnTime from "ab" after it, the middle \r takes .VnTime from "ab"
    // before it, and the cell end takes Arial from "cd".
    const Variant range =
        Open(u"C:\\a.doc", TextDocument({bare[0], Text(u"ab", u".VnTime"), bare[0],
                                         Text(u"cd", u"Arial"), bare[1]}))
            .Get("Range");
    const Variant characters = range.Get("Characters");
    ASSERT_EQ(characters.Get("Count"), Variant(7));
    const char16_t* fonts[] = {u".VnTime", u".VnTime", u".VnTime", u".VnTime",
                               u"Arial",   u"Arial",   u"Arial"};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(characters.Item(i).Get("Font").Get("Name"), Variant(fonts[i - 1])) << i;
    range.Call("Select");
    word_.Get("Selection").Call("SetRange", 0, 1);
    word_.Get("Selection").Call("SelectCurrentFont");
    // The leading mark, "ab" and the middle mark are all .VnTime, so the selection grows from 0..1
    // to 4.
    EXPECT_EQ(word_.Get("Selection").Get("End"), Variant(4));
}

// Sets up a replace-all on range as the engine does, and runs it.
Variant ReplaceAll(const Variant& range, const char16_t* font, const char16_t* unicodeFont,
                   const char16_t* find, const char16_t* replacement, int wrap = 1) {
    range.Get("Find").Call("ClearFormatting");
    range.Get("Find").Get("Replacement").Call("ClearFormatting");
    range.Get("Find").Put("Forward", true);
    // As the well-known Word constants, 1 continues the search past the range (wdFindContinue) and
    // 0 stops at the range's end (wdFindStop).
    range.Get("Find").Put("Wrap", wrap);
    range.Get("Find").Put("Format", true);
    range.Get("Find").Put("MatchCase", true);
    for (const char* off :
         {"MatchWholeWord", "MatchWildcards", "MatchSoundsLike", "MatchAllWordForms"})
        range.Get("Find").Put(off, false);
    // Only text in this font can match. The cases show that an empty name removes the font
    // condition.
    range.Get("Find").Get("Font").Put("Name", font);
    // Each replacement is written in unicodeFont, so replaced characters can be told apart from
    // untouched ones afterwards.
    range.Get("Find").Get("Replacement").Get("Font").Put("Name", unicodeFont);
    range.Get("Find").Put("Text", find);
    range.Get("Find").Get("Replacement").Put("Text", replacement);
    const Variant missing = Variant::Missing();
    // Ten Missing arguments leave Find's own properties in force. The eleventh, Replace, is 2
    // (wdReplaceAll). The result is whether anything was found.
    return range.Get("Find").Call("Execute", missing, missing, missing, missing, missing, missing,
                                  missing, missing, missing, missing, 2);
}

struct ReplaceCase {
    const char* name;
    std::vector<office::Run> runs;
    const char16_t *font, *find, *replacement;
    int wrap;
    const char16_t* text;   // the story afterwards
    const char16_t* fonts;  // per character: L legacy, U Unicode, A Arial
    // found is what Execute returned for the replace-all.
    bool found;
};

TEST_F(WordServerTest, FindReplaceAllWithAFontCondition) {
    // In the first case, "aba" in .VnTime and "a" in Arial give "âbâa\r". Only the two .VnTime a's
    // are replaced and take the Unicode font (U), and b stays legacy (L), giving "ULUAA". In "a
    // pair of units", the search matches two code units, Ô plus a combining acute, and writes one
    // unit in their place.
    const ReplaceCase cases[] = {
        {"only text in the legacy font",
         {Text(u"aba", u".VnTime"), Text(u"a", u"Arial"), Para()},
         u".VnTime",
         u"a",
         u"â",
         1,
         u"âbâa\r",
         u"ULUAA",
         true},
        {"a replacement is never searched again",
         {Text(u"aa", u".VnTime"), Para()},
         u".VnTime",
         u"a",
         u"aa",
         1,
         u"aaaa\r",
         u"UUUUA",
         true},
        {"a pair of units",
         {Text(u"Ô\x301x", u".VnTime"), Para()},
         u".VnTime",
         u"Ô\x301",
         u"Ố",
         1,
         u"Ốx\r",
         u"ULA",
         true},
        {"a match outside the font before one in it",
         {Text(u"a", u"Arial"), Text(u"ba", u".VnTime"), Para()},
         u".VnTime",
         u"a",
         u"â",
         1,
         u"abâ\r",
         u"ALUA",
         true},
        {"a match must lie wholly in the font",
         {Text(u"a", u".VnTime"), Text(u"b", u"Arial"), Para()},
         u".VnTime",
         u"ab",
         u"X",
         1,
         u"ab\r",
         u"LAA",
         false},
        {"no font condition with an empty name",
         {Text(u"a", u".VnTime"), Text(u"a", u"Arial"), Para()},
         u"",
         u"a",
         u"b",
         1,
         u"bb\r",
         u"UUA",
         true},
        {"case is matched",
         {Text(u"aA", u".VnTime"), Para()},
         u".VnTime",
         u"A",
         u"x",
         1,
         u"ax\r",
         u"LUA",
         true},
        {"nothing found",
         {Text(u"abc", u".VnTime"), Para()},
         u".VnTime",
         u"z",
         u"y",
         1,
         u"abc\r",
         u"LLLA",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name, converted to UTF-16, serves as the path, so each case loads its own
        // document.
        const Variant document = Open(win::Utf8ToWide(c.name), TextDocument(c.runs));
        const Variant range = document.Get("Range");
        const Variant found = ReplaceAll(range, c.font, u"Unicode", c.find, c.replacement, c.wrap);
        EXPECT_EQ(found, Variant(c.found));
        // The whole range is fetched again because Execute redefines range to the last
        // replacement.
        const Variant whole = document.Get("Range");
        EXPECT_EQ(whole.Get("Text"), Variant(c.text));
        const Variant characters = whole.Get("Characters");
        std::u16string fonts;
        for (int i = 1; i <= characters.Get("Count").ToInt32(); ++i) {
            const std::u16string name = characters.Item(i).Get("Font").Get("Name").ToString();
            // Any name other than the Unicode font or Arial counts as legacy, L.
            fonts += name == u"Unicode" ? u'U' : name == u"Arial" ? u'A' : u'L';
        }
        EXPECT_EQ(fonts, c.fonts);
        // Close with 0 (do not save) closes the changed document without a prompt before the next
        // case.
        document.Call("Close", 0);
    }
}

TEST_F(WordServerTest, ExecuteRedefinesItsRangeAndWrapStopKeepsToTheRange) {
    const Variant document = Open(u"C:\\a.doc", TextDocument({Text(u"abab", u".VnTime"), Para()}));
    // Units 2..5 of "abab\r" are "ab\r".
    const Variant part = document.Call("Range", 2, 5);  // "ab\r"
    // With wrap 0 the search stays inside 2..5, so the "a" at 0 is never replaced.
    ReplaceAll(part, u".VnTime", u"Unicode", u"a", u"xy", 0);
    EXPECT_EQ(document.Get("Range").Get("Text"), Variant(u"abxyb\r"));
    // After a replace-all the range is the last replacement.
    EXPECT_EQ(part.Get("Text"), Variant(u"xy"));
    // The replacement "xy" sits at 2..4, and part now covers just that span.
    EXPECT_EQ(part.Get("Start"), Variant(2));

    const Variant whole = document.Get("Range");
    whole.Get("Find").Put("Text", u"b");
    // whole's Find has only a text set here. The first "b" is at 1..2, and a successful Execute
    // narrows whole to it.
    EXPECT_EQ(whole.Get("Find").Call("Execute"), Variant(true));  // a plain search
    EXPECT_EQ(whole.Get("Start"), Variant(1));
    EXPECT_EQ(whole.Get("End"), Variant(2));
    whole.Get("Find").Put("MatchWildcards", true);
    // Wildcard searches are rejected with E_NOTIMPL rather than run as plain text.
    EXPECT_EQ(ErrorOf([&] { whole.Get("Find").Call("Execute"); }), ole::E_NOTIMPL);
}

// A search reads the story as the last edit left it, whatever way the edit came.
TEST_F(WordServerTest, SearchesSeeWhatEachKindOfEditWrote) {
    const Variant document = Open(u"C:\\a.doc", TextDocument({Text(u"abc", u".VnTime"), Para()}));
    // Each probe takes a fresh whole range and clears formatting, so only the text decides the
    // match and earlier probes do not narrow later ones.
    const auto finds = [&](const char16_t* text) {
        const Variant whole = document.Get("Range");
        const Variant find = whole.Get("Find");
        find.Call("ClearFormatting");
        find.Put("Text", text);
        return find.Call("Execute").ToBool();
    };
    ASSERT_FALSE(finds(u"X"));
    // Each step edits by a different route: a Range write, a Characters item write, a replace-all
    // and a Delete. Each expected string is one a search must find right after that edit.
    const std::vector<std::pair<const char16_t*, std::function<void()>>> edits = {
        {u"Xbc", [&] { document.Call("Range", 0, 1).Put("Text", u"X"); }},
        {u"XYc", [&] { document.Get("Range").Get("Characters").Item(2).Put("Text", u"Y"); }},
        {u"XYZ", [&] { ReplaceAll(document.Get("Range"), u".VnTime", u"Unicode", u"c", u"Z", 1); }},
        {u"YZ", [&] { document.Call("Range", 0, 1).Call("Delete"); }},
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "edit " << i);
        edits[i].second();
        EXPECT_TRUE(finds(edits[i].first));
    }
    // The final Delete removed the "X", so searching for it fails again.
    EXPECT_FALSE(finds(u"X"));
}

TEST_F(WordServerTest, ADuplicateIsARangeOfItsOwnThatFollowsEditsToo) {
    const Variant document = Open(u"C:\\a.doc", TextDocument({Text(u"abab", u".VnTime"), Para()}));
    const Variant whole = document.Get("Range");
    // Duplicate gives a separate range over the same story. The replace-all narrows only the copy
    // to its last match, while whole still tracks the grown text.
    const Variant copy = whole.Get("Duplicate");
    ReplaceAll(copy, u".VnTime", u"Unicode", u"a", u"xy", 1);
    // The duplicate is redefined by its Find; the range it came from still holds all.
    EXPECT_EQ(copy.Get("Text"), Variant(u"xy"));
    EXPECT_EQ(whole.Get("Text"), Variant(u"xybxyb\r"));
    // A document built from text runs alone reports no inline shapes and no form fields.
    EXPECT_EQ(whole.Get("InlineShapes").Get("Count"), Variant(0));
    EXPECT_EQ(document.Get("FormFields").Get("Count"), Variant(0));
}

TEST_F(WordServerTest, DocumentsOpenCloseAndRenumber) {
    const Variant documents = word_.Get("Documents");
    EXPECT_EQ(documents.Get("Count"), Variant(0));
    // With no document open, ActiveDocument raises DISP_E_EXCEPTION instead of returning empty.
    EXPECT_EQ(ErrorOf([&] { word_.Get("ActiveDocument"); }), ole::DISP_E_EXCEPTION);
    const Variant first = Open(u"C:\\Thư mục\\một.doc", TextDocument({Text(u"1", u"Arial")}));
    const Variant second = Open(u"C:\\hai.doc", TextDocument({Text(u"2", u"Arial")}));
    EXPECT_EQ(documents.Get("Count"), Variant(2));
    EXPECT_EQ(word_.Get("ActiveDocument"), second);
    // Item accepts a file name without its folder and matches it regardless of case.
    EXPECT_EQ(documents.Item(u"một.DOC"), first);
    EXPECT_EQ(first.Get("Name"), Variant(u"một.doc"));
    EXPECT_EQ(first.Get("FullName"), Variant(u"C:\\Thư mục\\một.doc"));
    // Opening an open document again activates it.
    EXPECT_EQ(documents.Call("Open", ole::ByRef(Variant(u"c:\\HAI.doc"))), second);

    first.Call("Close");
    EXPECT_EQ(documents.Get("Count"), Variant(1));
    // Closing the first document renumbers the rest, so the second becomes Item(1).
    EXPECT_EQ(documents.Item(1), second);
    EXPECT_EQ(word_.Get("ActiveDocument"), second);
    second.Call("Close");
    EXPECT_EQ(documents.Get("Count"), Variant(0));
    EXPECT_EQ(ErrorOf([&] { word_.Get("ActiveDocument"); }), ole::DISP_E_EXCEPTION);

    // A file the loader cannot give fails the Open and opens nothing.
    EXPECT_EQ(ErrorOf([&] { documents.Call("Open", u"C:\\missing.doc"); }), ole::DISP_E_EXCEPTION);
    // The loader throws for a path absent from docs_, and the failed Open leaves Count at 0.
    EXPECT_EQ(documents.Get("Count"), Variant(0));
    const Variant added = documents.Call("Add");
    // A new document is named Document1 and its story holds only a paragraph mark.
    EXPECT_EQ(added.Get("Name"), Variant(u"Document1"));
    EXPECT_EQ(added.Get("Range").Get("Text"), Variant(u"\r"));
}

TEST_F(WordServerTest, ClosingAChangedDocument) {
    struct Case {
        const char* name;
        // As Word's DisplayAlerts values, -1 shows all alerts and 0 shows none.
        int alerts;
        // An empty list omits SaveChanges. {0} passes wdDoNotSaveChanges.
        std::vector<Variant> args;
        ole::HRESULT error;
    };
    const Case cases[] = {
        {"alerts on, SaveChanges left off: would prompt", -1, {}, ole::DISP_E_EXCEPTION},
        {"alerts on, do not save", -1, {0}, ole::S_OK},
        {"alerts off, SaveChanges left off", 0, {}, ole::S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        word_.Put("DisplayAlerts", c.alerts);
        const Variant document = Open(u"C:\\a.doc", TextDocument({Text(u"abc", u".VnTime")}));
        // Changing the font marks the document as changed, so Close has to decide about saving it.
        document.Get("Range").Get("Font").Put("Name", u"Arial");
        // Invoke takes the argument list as a vector, which lets the cases pass zero or one
        // argument.
        EXPECT_EQ(ErrorOf([&] { document.Invoke("Close", ole::InvokeKind::Method, c.args); }),
                  c.error);
        EXPECT_EQ(word_.Get("Documents").Get("Count"), Variant(c.error == ole::S_OK ? 0 : 1));
        // A failed Close leaves the document open. Closing it without saving lets the next case
        // reopen the same path from an empty Documents.
        if (c.error != ole::S_OK) document.Call("Close", 0);
    }
    // An unchanged document closes without a question.
    Open(u"C:\\b.doc", TextDocument({Text(u"abc", u".VnTime")})).Call("Close");
    // The unchanged b.doc closed without arguments and without error, even with alerts still off
    // from the last case.
    EXPECT_EQ(word_.Get("Documents").Get("Count"), Variant(0));
}

TEST_F(WordServerTest, ObjectsOfAClosedDocumentAndOfAKilledWord) {
    const Variant document = Open(u"C:\\a.doc", TextDocument({Text(u"abc", u".VnTime")}));
    const Variant range = document.Get("Range");
    const Variant characters = range.Get("Characters");
    const Variant font = range.Get("Font");
    const Variant find = range.Get("Find");
    const Variant other = Open(u"C:\\b.doc", TextDocument({Text(u"xyz", u"Arial")}));
    // The Variants taken from the first document stay held after it closes, and every call on them
    // must now fail.
    document.Call("Close");

    const std::function<void()> calls[] = {
        [&] { document.Get("Name"); },    [&] { range.Get("Text"); },
        [&] { range.Put("Text", u"x"); }, [&] { characters.Get("Count"); },
        [&] { characters.Item(1); },      [&] { font.Get("Name"); },
        [&] { find.Call("Execute"); },
    };
    // Each call on the closed document's objects raises E_OBJECT_DELETED. The other open document
    // keeps working.
    for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), ole::E_OBJECT_DELETED);
    EXPECT_EQ(other.Get("Range").Get("Text"), Variant(u"xyz\r"));

    // Killing the pseudo-process, as the converter does after every document.
    for (const win::ProcessId pid : tavilo_test::OwnProcessesNamed(office::word::kWordExeName))
        win::TerminateProcess(pid, 0);
    // Once the process is gone, every object raises RPC_E_DISCONNECTED, whether it belonged to the
    // closed document, the open document or the application itself.
    for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(ErrorOf([&] { other.Get("Name"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(ErrorOf([&] { word_.Get("Documents"); }), ole::RPC_E_DISCONNECTED);
    // Each creation is a new Word.
    const Variant fresh = ole::CreateOleObject(office::word::kWordProgId);
    // CreateOleObject starts a separate Word that has no documents.
    EXPECT_EQ(fresh.Get("Documents").Get("Count"), Variant(0));
}

TEST_F(WordServerTest, AVisibleWordShowsTheFilesOfItsDocuments) {
    // These are placed in docs_ without being opened, so Documents.Open can load them later in the
    // test.
    docs_[u"C:\\b.doc"] = TextDocument({Text(u"b", u"Arial")});
    docs_[u"C:\\c.doc"] = TextDocument({Text(u"c", u"Arial")});
    Open(u"C:\\a.doc", TextDocument({Text(u"a", u"Arial")}));
    word_.Get("Documents").Call("Add");
    // While Word is hidden, neither opening a file nor adding a document records anything in
    // shown_.
    EXPECT_TRUE(shown_.empty()) << "a hidden Word shows nothing";

    word_.Put("Visible", true);
    // Making Word visible shows each document that has a file. The added document has none and is
    // not listed.
    EXPECT_EQ(shown_, (std::vector<std::u16string>{u"C:\\a.doc"}));  // not the new document
    word_.Get("Documents").Call("Open", u"C:\\b.doc");
    // b.doc was shown when it opened, because Word was already visible. Setting Visible to true
    // again adds nothing.
    word_.Put("Visible", true);  // already visible: nothing again
    EXPECT_EQ(shown_, (std::vector<std::u16string>{u"C:\\a.doc", u"C:\\b.doc"}));
    EXPECT_EQ(word_.Get("Visible"), Variant(true));

    word_.Put("Visible", false);
    word_.Get("Documents").Call("Open", u"C:\\c.doc");
    // After Word is hidden again, opening c.doc shows nothing, so shown_ keeps its two entries.
    EXPECT_EQ(shown_.size(), 2u);
}

TEST_F(WordServerTest, SettingsTheEngineWritesAreAccepted) {
    // The journal records calls only once started. TearDown stops and clears it.
    ole::Journal().Start();
    word_.Put("Visible", false);
    word_.Put("ScreenUpdating", false);
    for (const char* name :
         {"CheckSpellingAsYouType", "CheckGrammarAsYouType", "SuggestSpellingCorrections",
          "SuggestFromMainDictionaryOnly", "CheckGrammarWithSpelling", "ShowReadabilityStatistics",
          "IgnoreUppercase", "IgnoreMixedDigits"})
        word_.Get("Options").Put(name, false);
    word_.Get("AutoCorrect").Put("ReplaceText", false);
    word_.Put("DisplayAlerts", 0);
    EXPECT_EQ(word_.Get("Options").Get("IgnoreMixedDigits"), Variant(false));
    EXPECT_EQ(word_.Get("AutoCorrect").Get("ReplaceText"), Variant(false));
    EXPECT_EQ(word_.Get("Visible"), Variant(false));
    EXPECT_EQ(word_.Get("DisplayAlerts"), Variant(0));
    // An unknown option name raises DISP_E_UNKNOWNNAME, so only the settings the engine writes are
    // accepted.
    EXPECT_EQ(ErrorOf([&] { word_.Get("Options").Put("NoSuchOption", false); }),
              ole::DISP_E_UNKNOWNNAME);
    // Each setting written is journaled with its object and value.
    for (const auto& [member, object] : {std::pair{"CheckSpellingAsYouType", "Options"},
                                         {"ReplaceText", "AutoCorrect"},
                                         {"DisplayAlerts", "Application"}}) {
        // The journal holds the Gets above as well. Removing them leaves exactly one Put per
        // member for each object.
        auto calls = ole::Journal().Calls(member, object);
        std::erase_if(calls, [](const auto& call) { return call.kind != ole::InvokeKind::Put; });
        ASSERT_EQ(calls.size(), 1u) << member;
        ASSERT_EQ(calls[0].args.size(), 1u);
        // The false booleans and the DisplayAlerts 0 both read back as 0 through ToInt32.
        EXPECT_EQ(calls[0].args[0].ToInt32(), 0);
    }
    // Word reports version "11.0".
    EXPECT_EQ(word_.Get("Version"), Variant(u"11.0"));
}

}  // namespace

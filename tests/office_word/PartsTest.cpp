#include <algorithm>
#include <functional>

#include "WordTestSupport.h"

namespace {

using ole::Variant;
using wordtest::ErrorOf;
using wordtest::Para;
using wordtest::StoryOf;
using wordtest::Text;
using wordtest::TextDocument;

// Two sections: the first with its own first-page header, the second linked to the
// first; a text box, a group holding a WordArt, and a picture in the main story; a
// text shape in a header.
office::Document DocumentWithParts() {
    using office::StoryKind;
    office::Document document = TextDocument({Text(u"Thân bài", u"Arial"), Para()});
    document.containers = {{u"", false, true, false}, {u"", false, false, false}};
    auto header = [](int section, office::HeaderFooterIndex index, std::u16string text) {
        office::Story story =
            StoryOf(StoryKind::Header, "h" + std::to_string(section) + std::to_string(int(index)),
                    {Text(std::move(text), u".VnTime"), Para()});
        story.container = section;
        story.headerFooter = index;
        return story;
    };
    document.stories.push_back(header(1, office::HeaderFooterIndex::Primary, u"§Çu"));
    document.stories.push_back(header(1, office::HeaderFooterIndex::FirstPage, u"Trang 1"));
    office::Story footer = StoryOf(StoryKind::Footer, "f11", {Text(u"Cuèi", u".VnTime"), Para()});
    footer.container = 1;
    document.stories.push_back(footer);

    // A frame as the document service loads it: no shape type of its own.
    office::Story box = StoryOf(StoryKind::TextFrame, "box", {Text(u"Hép", u".VnTime"), Para()});
    office::Story group = StoryOf(StoryKind::Shape, "group", {});
    group.shapeType = 6;
    group.hasText = false;
    office::Story art = StoryOf(StoryKind::WordArt, "art", {Text(u"Ch÷", u".VnTime"), Para()});
    art.shapeType = 15;
    art.parent = "group";
    office::Story picture = StoryOf(StoryKind::Shape, "picture", {});
    picture.shapeType = 13;
    picture.hasText = false;
    office::Story headerShape =
        StoryOf(StoryKind::Shape, "hshape", {Text(u"Logo", u".VnTime"), Para()});
    headerShape.shapeType = 1;
    headerShape.inHeaderFooter = true;
    for (auto* story : {&box, &group, &art, &picture, &headerShape})
        document.stories.push_back(*story);

    // Inline shapes: WordArt and a picture in the main text, WordArt in a header.
    auto inlineShape = [](std::string id, std::string anchor, office::StoryKind kind,
                          std::vector<office::Run> runs) {
        office::Story story = StoryOf(kind, std::move(id), std::move(runs));
        story.shapeType = kind == StoryKind::WordArt ? 15 : 13;
        story.hasText = kind == StoryKind::WordArt;
        story.inlineShape = true;
        story.anchor = std::move(anchor);
        return story;
    };
    document.stories.push_back(
        inlineShape("inart", "main", StoryKind::WordArt, {Text(u"Dßng", u".VnTimeH"), Para()}));
    document.stories.push_back(inlineShape("inpic", "main", StoryKind::Shape, {}));
    document.stories.push_back(
        inlineShape("hart", "h11", StoryKind::WordArt, {Text(u"Tªn", u".VnTime"), Para()}));

    // Form fields: a text field, a drop-down with two entries, an empty drop-down.
    auto field = [](std::string id, int type, std::u16string name, std::vector<office::Run> runs) {
        office::Story story = StoryOf(StoryKind::FormField, std::move(id), std::move(runs));
        story.fieldType = type;
        story.name = std::move(name);
        return story;
    };
    document.stories.push_back(field("ff.0", 70, u"Text1", {}));
    document.stories.push_back(field("ff.1", 83, u"Drop",
                                     {Text(u"Mét", u".VnTime", "ff.1/0"), Para(u".VnTime"),
                                      Text(u"Hai", u".VnTime", "ff.1/1"), Para(u".VnTime")}));
    document.stories.push_back(field("ff.2", 83, u"", {}));
    return document;
}

class WordPartsTest : public wordtest::WordTest {
  protected:
    void SetUp() override {
        WordTest::SetUp();
        document = Open(u"C:\\parts.doc", DocumentWithParts());
    }
    Variant document;
};

TEST_F(WordPartsTest, HeadersAndFootersOfEachSection) {
    const Variant sections = document.Get("Sections");
    ASSERT_EQ(sections.Get("Count"), Variant(2));
    struct Case {
        int section;
        const char* part;
        int index;
        bool exists;
        const char16_t* text;
    };
    const Case cases[] = {
        {1, "Headers", 1, true, u"§Çu\r"},      {1, "Headers", 2, true, u"Trang 1\r"},
        {1, "Headers", 3, false, u"\r"},         // none: an empty story
        {2, "Headers", 1, true, u"§Çu\r"},       // linked to the section before
        {2, "Headers", 2, false, u"Trang 1\r"},  // unused here, but linked too
        {1, "Footers", 1, true, u"Cuèi\r"},     {2, "Footers", 1, true, u"Cuèi\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + c.part + std::to_string(c.index));
        const Variant parts = sections.Item(c.section).Get(c.part);
        EXPECT_EQ(parts.Get("Count"), Variant(3));
        const Variant part = parts.Item(c.index);
        EXPECT_EQ(part.Get("Exists"), Variant(c.exists));
        EXPECT_EQ(part.Get("Range").Get("Text"), Variant(c.text));
    }
    EXPECT_EQ(ErrorOf([&] { sections.Item(1).Get("Headers").Item(4); }), ole::DISP_E_BADINDEX);

    // Editing a header changes that story only; the linked section sees it.
    sections.Item(1).Get("Headers").Item(1).Get("Range").Get("Font").Put("Name", u"Arial");
    EXPECT_EQ(sections.Item(2).Get("Headers").Item(1).Get("Range").Get("Font").Get("Name"),
              Variant(u"Arial"));
    EXPECT_EQ(sections.Item(1)
                  .Get("Footers")
                  .Item(1)
                  .Get("Range")
                  .Get("Characters")
                  .Item(1)
                  .Get("Font")
                  .Get("Name"),
              Variant(u".VnTime"));
    EXPECT_EQ(document.Get("Range").Get("Text"), Variant(u"Thân bài\r"));
}

TEST_F(WordPartsTest, ShapesOfTheMainStoryAndOfHeaders) {
    const Variant shapes = document.Get("Shapes");
    ASSERT_EQ(shapes.Get("Count"), Variant(3));  // the WordArt is inside the group
    EXPECT_EQ(shapes.Item(1).Get("Type"), Variant(17));
    EXPECT_EQ(shapes.Item(1).Get("TextFrame").Get("TextRange").Get("Text"), Variant(u"Hép\r"));
    EXPECT_EQ(shapes.Item(3).Get("Type"), Variant(13));

    const Variant group = shapes.Item(2);
    const Variant art = group.Get("GroupItems").Item(1);
    EXPECT_EQ(group.Get("GroupItems").Get("Count"), Variant(1));
    EXPECT_EQ(art.Get("Type"), Variant(15));
    const Variant effect = art.Get("TextEffect");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Ch÷"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTime"));
    effect.Put("Text", u"Chữ");
    effect.Put("FontName", u"Arial");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Chữ"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u"Arial"));

    const std::function<void()> refused[] = {
        [&] { shapes.Item(3).Get("TextFrame"); },   // a picture has no text frame
        [&] { group.Get("TextFrame"); },            // nor has a group
        [&] { shapes.Item(1).Get("TextEffect"); },  // a text box is not WordArt
        [&] { shapes.Item(1).Get("GroupItems"); },  // nor a group
    };
    for (const auto& call : refused) EXPECT_EQ(ErrorOf(call), ole::DISP_E_EXCEPTION);

    // Every header and footer gives the shapes of all headers and footers.
    const Variant section = document.Get("Sections").Item(2);
    for (const char* part : {"Headers", "Footers"}) {
        const Variant headerShapes = section.Get(part).Item(1).Get("Shapes");
        ASSERT_EQ(headerShapes.Get("Count"), Variant(1));
        EXPECT_EQ(headerShapes.Item(1).Get("TextFrame").Get("TextRange").Get("Text"),
                  Variant(u"Logo\r"));
    }
}

TEST_F(WordPartsTest, InlineShapesOfAStory) {
    const Variant inMain = document.Get("Range").Get("InlineShapes");
    ASSERT_EQ(inMain.Get("Count"), Variant(2));
    // WordArt and a picture both report the picture type; only WordArt has a text effect.
    EXPECT_EQ(inMain.Item(1).Get("Type"), Variant(3));
    EXPECT_EQ(inMain.Item(2).Get("Type"), Variant(3));
    const Variant effect = inMain.Item(1).Get("TextEffect");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Dßng"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTimeH"));
    effect.Put("Text", u"DÒNG");
    EXPECT_EQ(inMain.Item(1).Get("TextEffect").Get("Text"), Variant(u"DÒNG"));
    EXPECT_EQ(ErrorOf([&] { inMain.Item(2).Get("TextEffect"); }), ole::DISP_E_EXCEPTION);

    const Variant header = document.Get("Sections").Item(1).Get("Headers").Item(1);
    const Variant inHeader = header.Get("Range").Get("InlineShapes");
    ASSERT_EQ(inHeader.Get("Count"), Variant(1));
    EXPECT_EQ(inHeader.Item(1).Get("TextEffect").Get("Text"), Variant(u"Tªn"));
    // Inline shapes are not among the floating ones.
    EXPECT_EQ(document.Get("Shapes").Get("Count"), Variant(3));
    EXPECT_EQ(header.Get("Shapes").Get("Count"), Variant(1));
    EXPECT_EQ(document.Get("Sections")
                  .Item(1)
                  .Get("Footers")
                  .Item(1)
                  .Get("Range")
                  .Get("InlineShapes")
                  .Get("Count"),
              Variant(0));
}

TEST_F(WordPartsTest, FormFieldsAndTheEntriesOfADropDown) {
    const Variant fields = document.Get("FormFields");
    ASSERT_EQ(fields.Get("Count"), Variant(3));
    EXPECT_EQ(fields.Item(1).Get("Type"), Variant(70));
    EXPECT_EQ(fields.Item(u"Drop").Get("Type"), Variant(83));
    // A text field has no drop-down, an empty drop-down no first entry.
    EXPECT_EQ(ErrorOf([&] { fields.Item(1).Get("DropDown"); }), ole::DISP_E_EXCEPTION);
    EXPECT_NE(ErrorOf([&] { fields.Item(3).Get("DropDown").Get("ListEntries").Item(1); }),
              ole::S_OK);

    const Variant entries = fields.Item(2).Get("DropDown").Get("ListEntries");
    ASSERT_EQ(entries.Get("Count"), Variant(2));
    const Variant first = entries.Item(1);
    EXPECT_EQ(first.Get("Name"), Variant(u"Mét"));
    first.Put("Name", u"MỘT");
    EXPECT_EQ(first.Get("Name"), Variant(u"MỘT"));
    EXPECT_EQ(entries.Item(2).Get("Name"), Variant(u"Hai"));
    fields.Item(2).Get("Range").Get("Font").Put("Name", u"Times New Roman");
    EXPECT_EQ(fields.Item(2).Get("Range").Get("Font").Get("Name"), Variant(u"Times New Roman"));

    // Saved, the entry is a change of the loaded entry's run.
    document.Call("SaveAs", u"C:\\out.doc", 0);
    const office::Document& saved = saved_.at(u"C:\\out.doc");
    const office::Changes changes = office::Diff(DocumentWithParts(), saved);
    const auto entry = std::find_if(changes.runs.begin(), changes.runs.end(),
                                    [](const auto& c) { return c.origin == "ff.1/0"; });
    ASSERT_NE(entry, changes.runs.end());
    EXPECT_EQ(entry->oldText, u"Mét");
    ASSERT_EQ(entry->pieces.size(), 1u);
    EXPECT_EQ(entry->pieces[0].text, u"MỘT");
    EXPECT_EQ(entry->pieces[0].format.font, u"Times New Roman");
}

// A form field is a character of the main text: a font given to the whole text reaches
// it, a font given to part of the text (whose place of the field the model does not
// know) leaves it as it was.
TEST_F(WordPartsTest, AFontOfTheWholeMainTextReachesTheFormFields) {
    const auto fieldFont = [&] {
        return document.Get("FormFields").Item(2).Get("Range").Get("Font").Get("Name");
    };
    Variant part = document.Call("Range", 0, 2);
    part.Get("Font").Put("Name", u"Arial");
    EXPECT_EQ(fieldFont(), Variant(u".VnTime"));
    document.Get("Range").Get("Font").Put("Name", u"Times New Roman");
    EXPECT_EQ(fieldFont(), Variant(u"Times New Roman"));

    document.Call("SaveAs", u"C:\\out.doc", 0);
    // The other stories keep their fonts.
    EXPECT_EQ(saved_.at(u"C:\\out.doc").Find("h11")->runs.front().format.font, u".VnTime");
    const office::Changes changes = office::Diff(DocumentWithParts(), saved_.at(u"C:\\out.doc"));
    for (const char* origin : {"ff.1/0", "ff.1/1"}) {
        const auto entry = std::find_if(changes.runs.begin(), changes.runs.end(),
                                        [&](const auto& c) { return c.origin == origin; });
        ASSERT_NE(entry, changes.runs.end()) << origin;
        ASSERT_EQ(entry->pieces.size(), 1u);
        EXPECT_EQ(entry->pieces[0].format.font, u"Times New Roman");
    }
}

TEST_F(WordPartsTest, PartsOfAClosedDocumentAreDeleted) {
    const Variant header = document.Get("Sections").Item(1).Get("Headers").Item(1);
    const Variant shape = document.Get("Shapes").Item(1);
    document.Call("Close");
    EXPECT_EQ(ErrorOf([&] { header.Get("Range"); }), ole::E_OBJECT_DELETED);
    EXPECT_EQ(ErrorOf([&] { shape.Get("Type"); }), ole::E_OBJECT_DELETED);
}

}  // namespace

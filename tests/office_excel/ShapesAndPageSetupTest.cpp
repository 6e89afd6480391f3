/*
 * Tests shapes, shape selections, WordArt text effects, chart sheets, protected sheets and header
 * and footer strings in PageSetup, together with the HeaderText conversion between header strings
 * and runs. ShapeStory and PartStory build the shape and header or footer stories. ShapesBook and
 * PageSetupTest::SetUp put those stories into in-memory workbooks and open them through
 * ExcelTest::Open, so each test starts with its book open and its first sheet active. Tests that
 * save check what reached saved_. The HeaderTextTest cases call ParseHeaderString and HeaderString
 * directly, without the server.
 */
#include <functional>

#include "ExcelTestSupport.h"
#include "office/excel/HeaderText.h"
#include "win/CodePage.h"

namespace {

using namespace exceltest;

constexpr ole::DispId kCount = 0x76, kItem = 0xAA, kType = 0x6C, kUngroup = 0xF4, kSelect = 0xEB;

// Type 15 makes a WordArt story and any other type a Shape. Types 6 and 13 get hasText false: in
// ShapesBook these are the groups and the picture. parent holds the id of the enclosing group, or
// "" for a top-level shape.
office::Story ShapeStory(std::string id, int type, std::string parent,
                         std::vector<office::Run> runs) {
    office::Story story;
    story.kind = type == 15 ? office::StoryKind::WordArt : office::StoryKind::Shape;
    story.id = std::move(id);
    story.container = 1;
    story.shapeType = type;
    story.parent = std::move(parent);
    story.hasText = type != 6 && type != 13;
    story.runs = std::move(runs);
    return story;
}

// The id is "hdr.1." or "ftr.1." followed by the part's integer value. The right footer's story
// comes out as "ftr.1.3", as FieldsKeepTheirPlaces looks it up.
office::Story PartStory(office::StoryKind kind, office::HeaderPart part,
                        std::vector<office::Run> runs) {
    office::Story story;
    story.kind = kind;
    story.container = 1;
    story.part = part;
    story.id = (kind == office::StoryKind::Header ? "hdr.1." : "ftr.1.") +
               std::to_string(static_cast<int>(part));
    story.runs = std::move(runs);
    return story;
}

// Sheet 1: a text box of 300 characters, a group holding a WordArt and a group that
// holds a second text box, and a picture. Sheet 2 is a chart sheet.
office::Document ShapesBook() {
    // The 300 'a's are split into 250 in .VnTime and 50 in .VnArial, so character 251 starts the
    // second font.
    const std::u16string longText(300, u'a');
    office::Container chart = Sheet(u"Biểu đồ");
    chart.chart = true;
    // On the sheet, the top level is box (17), group (6) and picture (13). group holds art and the
    // inner group, and the inner group holds box2.
    return Book(
        {Sheet(u"Trang1"), chart},
        {ShapeStory("box", 17, "",
                    {R(longText.substr(0, 250), u".VnTime"), R(longText.substr(250), u".VnArial")}),
         ShapeStory("group", 6, "", {}), ShapeStory("art", 15, "group", {R(u"Ch÷", u".VnTime")}),
         ShapeStory("inner", 6, "group", {}),
         ShapeStory("box2", 1, "inner", {R(u"Hép", u".VnTime")}),
         ShapeStory("picture", 13, "", {})});
}

class ShapesTest : public exceltest::ExcelTest {
  protected:
    void SetUp() override {
        ExcelTest::SetUp();
        // book_ is kept so tests can read the workbook's Saved flag after edits.
        book_ = Open(u"C:\\shapes.xls", ShapesBook());
    }
    Variant Shapes() { return excel_.Get("ActiveSheet").Get("Shapes"); }
    // These are the types of the top-level shapes of the active sheet, in Shapes order. Members
    // inside groups are not included.
    std::vector<int> Types() {
        std::vector<int> types;
        const Variant shapes = Shapes();
        for (int i = 1; i <= shapes.Get(kCount).ToInt32(); ++i)
            types.push_back(shapes.Get(kItem, i).Get(kType).ToInt32());
        return types;
    }
    Variant book_;
};

TEST_F(ShapesTest, UngroupingReplacesAGroupByItsMembersUntilNoneIsLeft) {
    EXPECT_EQ(Types(), (std::vector<int>{17, 6, 13}));
    const Variant group = Shapes().Get(kItem, 2);
    // GroupItems counts only the direct members, art and the inner group, not box2 inside it.
    EXPECT_EQ(group.Get("GroupItems").Get(kCount), Variant(2));
    // Ungroup on a shape that is not a group, such as the text box, raises 1004.
    EXPECT_EQ(ErrorOf([&] { Shapes().Get(kItem, 1).Call(kUngroup); }), kExcelError);

    // The pass of the engine: ungroup the first group, then scan again from the start.
    int ungrouped = 0;
    // Count is read again and i goes back to 1 after each ungroup, because the members take the
    // group's place. Pass 1 gives 17,15,6,13 and pass 2 gives 17,15,1,13.
    for (int i = 1; i <= Shapes().Get(kCount).ToInt32();) {
        if (Shapes().Get(kItem, i).Get(kType).ToInt32() == 6) {
            Shapes().Get(kItem, i).Call(kUngroup);
            ++ungrouped;
            i = 1;
        } else {
            ++i;
        }
    }
    EXPECT_EQ(ungrouped, 2);
    EXPECT_EQ(Types(), (std::vector<int>{17, 15, 1, 13}));
    // The Variant still held for the outer group no longer reaches an object.
    EXPECT_EQ(ErrorOf([&] { group.Get(kType); }), ole::E_OBJECT_DELETED);  // the group is gone
    // Ungrouping counts as an edit, so the workbook is marked unsaved.
    EXPECT_EQ(book_.Get("Saved"), Variant(false));
}

TEST_F(ShapesTest, ASelectedShapeGivesItsTextInPiecesOf255) {
    const Variant box = Shapes().Get(kItem, 1);
    // The Missing argument leaves Select's optional argument unset.
    box.Call(kSelect, Variant::Missing());
    const Variant selection = excel_.Get("Selection");
    // A shape selection is not a Range, unlike a cell selection.
    EXPECT_EQ(ErrorOf([&] { selection.As(IID_Range); }), ole::E_NOINTERFACE);
    EXPECT_EQ(selection.Get("Characters", 1, 0).Get("Count"), Variant(300));
    // The text uses two fonts, so the name reads Null.
    EXPECT_EQ(selection.Get("Font").Get("Name"), Variant::Null());

    struct Case {
        int start, length;
        std::size_t read;
    };
    // Reads stop at 255 characters; a length of 0 reaches to the end.
    for (const Case& c : {Case{1, 0, 255}, Case{1, 255, 255}, Case{1, 256, 255}, Case{256, 255, 45},
                          Case{46, 0, 255}, Case{47, 0, 254}, Case{301, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.length));
        const Variant text = selection.Get("Characters", c.start, c.length).Get("Text");
        EXPECT_EQ(text.ToString().size(), c.read);
    }
    // Character 251 is the first of the .VnArial run.
    EXPECT_EQ(selection.Get("Characters", 251, 1).Get("Font").Get("Name"), Variant(u".VnArial"));
    // Two characters become one, so the count drops from 300 to 299.
    selection.Get("Characters", 1, 2).Put("Text", u"Ấ");
    EXPECT_EQ(selection.Get("Characters", 1, 0).Get("Count"), Variant(299));
    // Setting the font on all characters makes the text uniform, so the selection's font name
    // stops reading Null.
    selection.Get("Characters", 1, 0).Get("Font").Put("Name", u"Arial");
    EXPECT_EQ(selection.Get("Font").Get("Name"), Variant(u"Arial"));

    // Selecting cells again gives a Range.
    excel_.Get("Range", u"A1").Call(kSelect);
    EXPECT_NO_THROW(excel_.Get("Selection").As(IID_Range));
    // A picture has no text; a shape of another sheet cannot be selected.
    Shapes().Get(kItem, 3).Call(kSelect);
    // A selected picture has no text, so Characters raises 1004.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Selection").Get("Characters", 1, 0); }), kExcelError);
}

TEST_F(ShapesTest, WordArtTextEffectAndItsFont) {
    // The first member of the outer group is the WordArt.
    const Variant art = Shapes().Get(kItem, 2).Get("GroupItems").Item(1);
    ASSERT_EQ(art.Get(kType), Variant(15));
    const Variant effect = art.Get("TextEffect");
    // The legacy text and font are read as stored.
    EXPECT_EQ(effect.Get("Text"), Variant(u"Ch÷"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTime"));
    // Text and FontName are written separately, and each keeps its new value.
    effect.Put("Text", u"Chữ");
    effect.Put("FontName", u"Times New Roman");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Chữ"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u"Times New Roman"));
    // TextEffect on a shape that is not WordArt, here the text box, raises 1004.
    EXPECT_EQ(ErrorOf([&] { Shapes().Get(kItem, 1).Get("TextEffect"); }), kExcelError);
}

TEST_F(ShapesTest, AWordArtOfTwoLinesKeepsThem) {
    office::Document book = ShapesBook();
    // The appended WordArt is top-level, so it becomes the fourth shape after box, group and
    // picture.
    book.stories.push_back(ShapeStory(
        "art2", 15, "",
        {R(u"Doøng", u".VnTime"), office::Run{u"\n", {}, office::RunKind::ParagraphEnd, {}},
         R(u"hai", u".VnTime")}));
    // Only this newly opened book has a fourth shape, so the next line reads this book's sheet.
    Open(u"C:\\art.xls", book);
    const Variant effect = Shapes().Get(kItem, 4).Get("TextEffect");
    // The paragraph end between the two runs reads as "\n".
    EXPECT_EQ(effect.Get("Text"), Variant(u"Doøng\nhai"));
    effect.Put("Text", u"Dòng\nhai");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Dòng\nhai"));
    // A one-line write into two-line WordArt raises 1004, whereas the same case in a cell gives
    // E_NOTIMPL.
    EXPECT_EQ(ErrorOf([&] { effect.Put("Text", u"Dòng hai"); }), kExcelError);
}

TEST_F(ShapesTest, AChartSheetIsInSheetsButIsNoWorksheet) {
    // Sheets counts the chart sheet and Worksheets does not.
    EXPECT_EQ(excel_.Get("Sheets").Get(kCount), Variant(2));
    EXPECT_EQ(excel_.Get("Worksheets").Get(kCount), Variant(1));
    const Variant chart = excel_.Get("Sheets").Item(2);
    EXPECT_EQ(ErrorOf([&] { chart.As(IID_Worksheet); }), ole::E_NOINTERFACE);
    EXPECT_NO_THROW(excel_.Get("Sheets").Item(1).As(IID_Worksheet));
    chart.Call("Activate");
    EXPECT_EQ(excel_.Get("ActiveSheet").Get("Name"), Variant(u"Biểu đồ"));
    // With the chart sheet active, there are no Cells to return, so 1004 is raised.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Cells"); }), kExcelError);
    // The chart sheet has no PageSetup member at all, so name lookup fails rather than raising
    // 1004.
    EXPECT_EQ(ErrorOf([&] { chart.Get("PageSetup"); }), ole::DISP_E_UNKNOWNNAME);
}

TEST_F(ShapesTest, AProtectedSheetRefusesEveryEditButIsRead) {
    office::Document book = ShapesBook();
    // The first container is Trang1, which holds the shapes, the cell and the header.
    book.containers[0].locked = true;
    // A cell and a left header are added, so there is a target for every kind of edit below.
    book.stories.push_back(CellStory(1, 1, 1, {R(u"o", u".VnTime")}));
    book.stories.push_back(
        PartStory(office::StoryKind::Header, office::HeaderPart::Left, {R(u"x", u"Arial")}));
    Open(u"C:\\locked.xls", book);
    const Variant cell = excel_.Get("Cells").Get(kItem, 1, 1);
    // The raw identifiers are the ones RangeTest names kCharacters, kText, kFont, kName and
    // kFormulaR1C1, plus 0x3FA, which PageSetupTest compares with LeftHeader. There is one lambda
    // per kind of edit: characters, cell font, formula, whole-sheet font, ungroup, WordArt text
    // and header.
    const std::function<void()> edits[] = {
        [&] { cell.Get(0x25B, 1, 1).Put(0x8A, u"ô"); },
        [&] { cell.Get(0x92).Put(0x6E, u"Arial"); },
        [&] { cell.Put(0x108, u"ô"); },
        [&] { excel_.Get("Cells").Get(0x92).Put(0x6E, u"Arial"); },
        [&] { Shapes().Get(kItem, 2).Call(kUngroup); },
        [&] {
            Shapes().Get(kItem, 2).Get("GroupItems").Item(1).Get("TextEffect").Put("Text", u"a");
        },
        [&] { excel_.Get("ActiveSheet").Get("PageSetup").Put(0x3FA, u"y"); },
    };
    for (const auto& edit : edits) EXPECT_EQ(ErrorOf(edit), kExcelError);
    // Reads still work on the locked sheet, and nothing has changed.
    EXPECT_EQ(cell.Get(0x25B, 1, 0).Get(0x8A), Variant(u"o"));
    EXPECT_EQ(excel_.Get("ActiveSheet").Get("PageSetup").Get(0x3FA), Variant(u"x"));
    EXPECT_EQ(Types(), (std::vector<int>{17, 6, 13}));
    excel_.Get("ActiveWorkbook").Call("SaveAs", u"C:\\out.xls", 43);
    // The saved stories equal the input stories, so the refused edits left no trace in what is
    // written.
    EXPECT_EQ(saved_[u"C:\\out.xls"].stories, book.stories);
}

// ---- page setup ----

office::Run Loaded(office::Run run, std::string origin) {
    // The origin tag lets the saved-runs comparison show which loaded run each edited run came
    // from.
    run.origin = std::move(origin);
    return run;
}
office::Run Field(std::u16string code) {
    // A field run carries only its code, such as "&P", with an empty format.
    return {std::move(code), {}, office::RunKind::Field, {}};
}

class PageSetupTest : public exceltest::ExcelTest {
  protected:
    void SetUp() override {
        ExcelTest::SetUp();
        using office::HeaderPart;
        using office::StoryKind;
        // Left header: "Tr& " in Arial, then a bold VNI-Times run. Center header: empty. Right
        // header: Arial. Left footer: empty. Center footer: italic .VnTime. Right footer: text
        // runs tagged p1 and p2 between the &P and &N fields.
        Open(u"C:\\page.xls",
             Book({Sheet(u"Trang1")},
                  {PartStory(StoryKind::Header, HeaderPart::Left,
                             {R(u"Tr& ", u"Arial"), R(u"Thu", u"VNI-Times", true)}),
                   PartStory(StoryKind::Header, HeaderPart::Center, {}),
                   PartStory(StoryKind::Header, HeaderPart::Right, {R(u"phai", u"Arial")}),
                   PartStory(StoryKind::Footer, HeaderPart::Left, {}),
                   PartStory(StoryKind::Footer, HeaderPart::Center,
                             {R(u"Trang", u".VnTime", false, true)}),
                   PartStory(StoryKind::Footer, HeaderPart::Right,
                             {Loaded(R(u"Trang ", u".VnTime"), "p1"), Field(u"&P"),
                              Loaded(R(u" / ", u".VnTime"), "p2"), Field(u"&N")})}));
        pageSetup_ = excel_.Get("Worksheets").Item(1).Get("PageSetup");
    }
    Variant pageSetup_;
};

TEST_F(PageSetupTest, SixTextsWithFontCodesByTheirDispatchIdentifiers) {
    struct Case {
        ole::DispId id;
        const char16_t* text;
    };
    // Matching each text to the parts built in SetUp gives the order left, center and right header
    // (0x3FA, 0x3F3, 0x402), then left, center and right footer (0x3F9, 0x3F2, 0x401). The literal
    // & is doubled, and Arial runs carry no font code.
    const Case cases[] = {
        {0x3FA, u"Tr&& &\"VNI-Times,Bold\"Thu"},
        {0x3F3, u""},
        {0x402, u"phai"},
        {0x3F9, u""},
        {0x3F2, u"&\".VnTime,Italic\"Trang"},
        {0x401, u"&\".VnTime,Regular\"Trang &P / &N"},
    };
    for (const Case& c : cases) EXPECT_EQ(pageSetup_.Get(c.id), Variant(c.text)) << c.id;
    EXPECT_EQ(pageSetup_.Get("LeftHeader"), pageSetup_.Get(0x3FA));

    // What the engine writes back: the font code names the Unicode font, the style stays.
    pageSetup_.Put(0x3FA, u"Tr&& &\"Times New Roman,Bold\"Thứ");
    EXPECT_EQ(pageSetup_.Get(0x3FA), Variant(u"Tr&& &\"Times New Roman,Bold\"Thứ"));
    // &B turns bold off and &9 sets the size, so the rewritten string gives "một" a size code and
    // then a font code with the remaining style, Italic.
    pageSetup_.Put(0x3F2, u"&\"Arial,Bold Italic\"Trang &B&9một");
    EXPECT_EQ(pageSetup_.Get(0x3F2),
              Variant(u"&\"Arial,Bold Italic\"Trang &9&\"Arial,Italic\"một"));
    pageSetup_.Put(0x3F3, u"giữa");
    EXPECT_EQ(pageSetup_.Get("CenterHeader"), Variant(u"giữa"));
    // The left footer has no fields, so adding &P to it is refused.
    EXPECT_EQ(ErrorOf([&] { pageSetup_.Put(0x3F9, u"Trang &P"); }), ole::E_NOTIMPL);
}

TEST_F(PageSetupTest, FieldsKeepTheirPlacesAmongTheTextsBetweenThem) {
    pageSetup_.Put(0x401, u"&\"Arial,Regular\"Trạng &P trên &N");
    excel_.Get("ActiveWorkbook").Call("SaveAs", u"C:\\out.xls", 43);
    const office::Story* footer = nullptr;
    for (const auto& story : saved_[u"C:\\out.xls"].stories)
        if (story.id == "ftr.1.3") footer = &story;
    ASSERT_NE(footer, nullptr);
    // The fields and the p1 and p2 origins stay in place. Only the text changes, taking Arial from
    // the font code.
    EXPECT_EQ(footer->runs,
              (std::vector<office::Run>{Loaded(R(u"Trạng ", u"Arial"), "p1"), Field(u"&P"),
                                        Loaded(R(u" trên ", u"Arial"), "p2"), Field(u"&N")}));
    // The fields stay: none may go, come or move, and no text may go after the last.
    for (const char16_t* refused : {u"Trang &P", u"Trang &N / &P", u"&P / &N &P", u"a&P b&Nc"})
        EXPECT_EQ(ErrorOf([&] { pageSetup_.Put(0x401, refused); }), ole::E_NOTIMPL)
            << win::WideToUtf8(refused);
}

TEST_F(PageSetupTest, AHeaderOrFooterHoldsAtMost255Characters) {
    // Left "Tr&& ..." (27) and right "phai" (4) with their section codes take 35.
    const std::u16string fits(255 - 35, u'x'), tooLong(255 - 35 + 1, u'x');
    // The limit is shared by the three header parts, so the center header gets only what left and
    // right leave.
    pageSetup_.Put(0x3F3, fits);
    EXPECT_EQ(pageSetup_.Get(0x3F3), Variant(fits));
    EXPECT_EQ(ErrorOf([&] { pageSetup_.Put(0x3F3, tooLong); }), kExcelError);
    // The refused write leaves the previous center text in place.
    EXPECT_EQ(pageSetup_.Get(0x3F3), Variant(fits));
    // The footer has its own 255.
    pageSetup_.Put(0x3F9, std::u16string(150, u'y'));
    EXPECT_EQ(pageSetup_.Get(0x3F9).ToString().size(), 150u);
}

TEST(HeaderTextTest, StringsAndRunsConvertBothWays) {
    // Runs in this base format, Arial 10 regular, need no font or size code.
    const office::CharFormat base{u"Arial", 10, false, false};
    struct Case {
        const char16_t* text;
        std::vector<office::Run> runs;
    };
    // Each case must convert both ways exactly. "&&" stands for one "&". A size code comes before
    // its font code, so digits that follow the font code stay text. "&10" brings the size back to
    // the base.
    const Case cases[] = {
        {u"plain", {R(u"plain", u"Arial")}},
        {u"&\"VNI-Times,Bold\"Thu", {R(u"Thu", u"VNI-Times", true)}},
        {u"a&&b", {R(u"a&b", u"Arial")}},
        {u"&\".VnTime,Regular\"x&\"Arial,Italic\"y",
         {R(u"x", u".VnTime"), R(u"y", u"Arial", false, true)}},
        // A size before its font code: the year is text, not part of the size.
        {u"x&14&\"Arial,Regular\"2024",
         {R(u"x", u"Arial"), office::Run{u"2024", {u"Arial", 14, false, false}, {}, {}}}},
        // Back to the size before.
        {u"&\"Arial,Bold\"x&8&\"Arial,Bold\"y&10&\"Arial,Bold\"z",
         {R(u"x", u"Arial", true), office::Run{u"y", {u"Arial", 8, true, false}, {}, {}},
          R(u"z", u"Arial", true)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(office::excel::ParseHeaderString(c.text, base), c.runs);
        EXPECT_EQ(office::excel::HeaderString(c.runs, base), c.text);
    }
    // Codes the runs do not keep, and what they mean.
    EXPECT_EQ(office::excel::ParseHeaderString(u"&Bb&B&Ui&12z", base),
              (std::vector<office::Run>{
                  R(u"b", u"Arial", true), R(u"i", u"Arial"),
                  office::Run{u"z", {u"Arial", 12, false, false}, office::RunKind::Text, {}}}));
    // A font code without its closing quote throws.
    EXPECT_THROW(office::excel::ParseHeaderString(u"&\"Arial,Bold", base), std::invalid_argument);
    // A code that leaves the format as it was still begins a run of its own: the
    // engine's first font code may name the font of the code after it.
    EXPECT_EQ(office::excel::ParseHeaderString(u"&\"Arial,Bold\"x&\"Arial,Bold\"y", base),
              (std::vector<office::Run>{R(u"x", u"Arial", true), R(u"y", u"Arial", true)}));
    // The lowercase &p is read as the field &P.
    EXPECT_EQ(office::excel::ParseHeaderString(u"a&p", base),
              (std::vector<office::Run>{R(u"a", u"Arial"),
                                        office::Run{u"&P", {}, office::RunKind::Field, {}}}));
    // A line break becomes a ParagraphEnd run with no format.
    EXPECT_EQ(office::excel::ParseHeaderString(u"a\nb", base),
              (std::vector<office::Run>{R(u"a", u"Arial"),
                                        office::Run{u"\n", {}, office::RunKind::ParagraphEnd, {}},
                                        R(u"b", u"Arial")}));
    // Unknown codes throw, and so do section codes such as &L, which this parser does not accept.
    for (const char16_t* unknown : {u"&Z", u"&Lx", u"&G"})
        EXPECT_THROW(office::excel::ParseHeaderString(unknown, base), std::invalid_argument);
}

}  // namespace

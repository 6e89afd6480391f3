// The drawing layer of a worksheet (groups, text shapes, WordArt) and its six
// page-setup header and footer texts, and the save of a workbook that begins
// with a chart sheet.
#include <gtest/gtest.h>

#include "../WesternLetterCases.h"
#include "ExcelEngineTestSupport.h"
#include "win/CodePage.h"

namespace tavilo {
namespace {

using namespace testing;
using office::HeaderPart;
using office::StoryKind;

// Builds a drawing-layer story on sheet `sheet`, which is 1 unless given. Its kind is WordArt only
// for kShapeTextEffect and Shape for every other type. Callers pass the parent's id as `parent`,
// and an empty string for a shape at the top of the sheet.
office::Story ShapeStory(std::string id, int type, std::string parent,
                         std::vector<office::Run> runs, int sheet = 1) {
    office::Story story;
    story.kind = type == kShapeTextEffect ? StoryKind::WordArt : StoryKind::Shape;
    story.id = std::move(id);
    story.container = sheet;
    story.shapeType = type;
    story.parent = std::move(parent);
    // Groups and type 13 are marked as holding no text, so DrawingBook passes them empty runs. The
    // "group" and "picture" stories give the engine nothing to convert, only something to keep or
    // dissolve.
    story.hasText = type != kShapeGroup && type != 13;
    story.runs = std::move(runs);
    return story;
}

// Builds a header or footer part of sheet 1. Its id is the prefix followed by the integer value of
// the part, and the tests look parts up by that id. For example, Footer with Center gives
// "ftr.1.2", and Header with Left gives "hdr.1.1".
office::Story PartStory(StoryKind kind, HeaderPart part, std::vector<office::Run> runs) {
    office::Story story;
    story.kind = kind;
    story.container = 1;
    story.part = part;
    // Both prefixes end in "1." to match container 1, set just above.
    story.id =
        (kind == StoryKind::Header ? "hdr.1." : "ftr.1.") + std::to_string(static_cast<int>(part));
    story.runs = std::move(runs);
    return story;
}

// One char16_t per byte, as Codes builds it. The tests expect it back unchanged where a story is
// skipped, and as "Việt" in Times New Roman where it is converted.
const std::u16string kViet = Codes("Vi\xd6t");  // TCVN3

// A group holding a text box and a WordArt, a picture, and an auto shape of 300
// characters in two legacy fonts; a cell to show the sheet was walked.
office::Document DrawingBook() {
    // "box" and "art" name "group" as their parent, so dissolving the group lifts them to the top.
    // "long" holds 150 + 150 = 300 characters in two fonts. The cell at sheet 1, row 1, column 1
    // shows that the sheet itself was converted.
    return Book(
        {Sheet(u"Trang1")},
        {CellStory(1, 1, 1, {R(kViet, u".VnTime")}), ShapeStory("group", kShapeGroup, "", {}),
         ShapeStory("box", kShapeTextBox, "group", {R(kViet, u".VnTime")}),
         ShapeStory("art", kShapeTextEffect, "group", {R(Codes("Ch\xf7"), u".VnTime")}),
         ShapeStory("picture", 13, "", {}),
         ShapeStory("long", kShapeAuto, "",
                    {R(std::u16string(150, u'\xd6'), u".VnTime"),
                     R(Codes(std::string(150, '\xb8')), u".VnArial")})});
}

// Turns WordArt conversion on for every test, and round-trips a book through a file named
// "book.xls". Each Convert call serves the book again, so a loop can convert several cases in
// turn, and every lookup reads the latest save.
class DrawingTest : public ExcelEngineTest {
  protected:
    void SetUp() override {
        ExcelEngineTest::SetUp();
        // The SkipWordArt case shows that WordArt is left alone when this option is 1, so the
        // tests that expect converted WordArt need it at 0.
        ConvertOptions[optIgnoreWordArt] = 0;
    }
    // Returns the engine's own verdict, which is false when any story could not be written even
    // though other stories were converted.
    bool Convert(office::Document book) {
        PutWorkbook("book.xls", std::move(book));
        return ConvertExcelFile(BackupPath("book.xls"), kFileExcel, "");
    }
    // Searches the saved book linearly by id. Returns null when the engine removed the story, such
    // as a dissolved group, or when nothing was saved, in which case Saved has already added a
    // failure.
    const office::Story* SavedStory(const std::string& id) {
        for (const office::Story& story : Saved("book.xls").stories)
            if (story.id == id) return &story;
        return nullptr;
    }
    std::vector<std::string> SavedRuns(const std::string& id) {
        const office::Story* story = SavedStory(id);
        // "(gone)" turns a missing story into a readable vector mismatch instead of a null
        // dereference inside EXPECT_EQ.
        return story ? RunsOf(*story) : std::vector<std::string>{"(gone)"};
    }
};

TEST_F(DrawingTest, GroupsAreDissolvedAndTextShapesAndWordArtConverted) {
    ASSERT_TRUE(Convert(DrawingBook()));
    // The group story itself disappears once it is dissolved, while "box" and "art" keep their ids
    // and are found below.
    EXPECT_EQ(SavedStory("group"), nullptr);
    EXPECT_EQ(SavedRuns("box"), std::vector<std::string>{"Việt|Times New Roman"});
    EXPECT_EQ(SavedRuns("art"), std::vector<std::string>{"Chữ|Times New Roman"});
    // Read 255 characters at a time, as a drawing object gives no more.
    std::string longText;
    // Each of the 150 first-font letters and the 150 second-font letters maps to one letter. The
    // single expected run shows that the 255-character pieces were joined back into one text in
    // one font.
    for (int i = 0; i < 150; ++i) longText += "ệ";
    for (int i = 0; i < 150; ++i) longText += "á";
    EXPECT_EQ(SavedRuns("long"), std::vector<std::string>{longText + "|Times New Roman"});
    // The "picture" story, which holds no text, is still present after conversion.
    EXPECT_TRUE(SavedStory("picture") != nullptr);
}

TEST_F(DrawingTest, OptionsLeaveTheWholeDrawingLayerOrOnlyWordArtAlone) {
    // Each case sets both options. `grouped` says whether the group story survives, and `box` and
    // `art` are the single expected runs. Skipping text boxes keeps the group and leaves both box
    // and WordArt in .VnTime. Skipping WordArt dissolves the group and converts the box, but
    // leaves the WordArt as it was.
    const struct {
        const char* name;
        std::uint8_t skipWordArt, skipTextBoxes;
        bool grouped;
        std::string box, art;
    } cases[] = {
        {"SkipTextBoxes", 0, 1, true, win::WideToUtf8(kViet) + "|.VnTime",
         win::WideToUtf8(Codes("Ch\xf7")) + "|.VnTime"},
        {"SkipWordArt", 1, 0, false, "Việt|Times New Roman",
         win::WideToUtf8(Codes("Ch\xf7")) + "|.VnTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertOptions[optIgnoreWordArt] = c.skipWordArt;
        ConvertOptions[optIgnoreTextBox] = c.skipTextBoxes;
        ASSERT_TRUE(Convert(DrawingBook()));
        EXPECT_EQ(SavedStory("group") != nullptr, c.grouped);
        EXPECT_EQ(SavedRuns("box"), std::vector<std::string>{c.box});
        EXPECT_EQ(SavedRuns("art"), std::vector<std::string>{c.art});
        // The cell is converted in both cases, so these options reach only the drawing layer.
        EXPECT_EQ(SavedCell("book.xls", 1, 1, 1).Text(), u"Việt");
    }
}

// Every Shape.Ungroup call does nothing, so the group never dissolves. The journal shows Ungroup
// was called three times, once per top-level shape, instead of looping while a group remains.
TEST_F(DrawingTest, AGroupThatDoesNotDissolveStopsTheUngroupingAtTheShapeCount) {
    ole::Faults().Add({.className = "Shape",
                       .member = "Ungroup",
                       .times = ole::kEveryCall,
                       .effect = ole::FaultEffect::Skip});
    ole::Journal().Start();
    ASSERT_TRUE(Convert(DrawingBook()));
    EXPECT_EQ(ole::Journal().Calls("Ungroup").size(), 3u);  // three shapes at the top
    // "long" sits at the top level and is still converted into one run, while "box" stays inside
    // the undissolved group, unconverted and in .VnTime.
    EXPECT_EQ(SavedRuns("long").size(), 1u);
    EXPECT_EQ(SavedRuns("box"), std::vector<std::string>{win::WideToUtf8(kViet) + "|.VnTime"});
}

// Writing Characters.Text fails, so the text of "a" cannot be patched and the file is reported as
// failed. "b", converted after it, still reaches the save in Times New Roman.
TEST_F(DrawingTest, AShapeRunThatIsReFontedButNotPatchedFailsTheFile) {
    // The changed character of the first box cannot be written; the shapes after it
    // are still converted.
    ole::Faults().Add({.className = "Characters", .member = "Text", .kind = ole::InvokeKind::Put});
    EXPECT_FALSE(Convert(
        Book({Sheet(u"Trang1")}, {ShapeStory("a", kShapeTextBox, "", {R(kViet, u".VnTime")}),
                                  ShapeStory("b", kShapeTextBox, "", {R(kViet, u".VnTime")})})));
    EXPECT_EQ(SavedRuns("b"), std::vector<std::string>{"Việt|Times New Roman"});
}

TEST_F(DrawingTest, WordArtInUnicodeIsConvertedAsWideText) {
    // From precomposed to composite: the letters are outside any 8-bit code page.
    TargetKind = kKindUnicodeComposite;
    // The conversion table is chosen from TargetKind, so it is selected only after TargetKind is
    // set.
    SelectTargetTable(TargetKind);
    useSourceKind(kKindUnicodePrecomposed);
    ASSERT_TRUE(Convert(Book({Sheet(u"Trang1")},
                             {ShapeStory("art", kShapeTextEffect, "", {R(u"Việt", u"Arial")})})));
    // The precomposed "ệ" comes out as "ê" followed by a combining dot below, giving five UTF-16
    // units in place of four letters.
    EXPECT_EQ(SavedStory("art")->Text(), u"Vi\u00ea\u0323t");
    EXPECT_EQ(SavedStory("art")->runs[0].format.font, u"Times New Roman");
}

TEST_F(DrawingTest, WordArtIsReadAsExcelHoldsItsCodes) {
    // Each Western-letter case is converted in its own workbook, and each text is compared after
    // converting both sides to UTF-8.
    for (const auto& c : tavilo_test::WesternLetterCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Convert(Book({Sheet(u"Trang1")},
                                 {ShapeStory("art", kShapeTextEffect, "", {R(c.text, c.font)})})));
        EXPECT_EQ(win::WideToUtf8(SavedStory("art")->Text()), win::WideToUtf8(c.converted));
    }
}

// The chart sheet is container 1, so the cell is addressed on container 2. The saved cell is read
// at sheet 2 as well.
TEST_F(DrawingTest, AWorkbookThatBeginsWithAChartSheetIsSaved) {
    office::Container chart = Sheet(u"Biểu đồ");
    chart.chart = true;
    ASSERT_TRUE(
        Convert(Book({chart, Sheet(u"Trang1")}, {CellStory(2, 1, 1, {R(kViet, u".VnTime")})})));
    EXPECT_EQ(SavedCell("book.xls", 2, 1, 1).Text(), u"Việt");
}

// ---- page setup ----

class PageSetupTest : public DrawingTest {
  protected:
    static office::Document PageBook(std::vector<office::Story> parts) {
        // Adds a legacy cell at A1 of sheet 1 to every page book, next to the header and footer
        // parts given.
        parts.push_back(CellStory(1, 1, 1, {R(kViet, u".VnTime")}));
        return Book({Sheet(u"Trang1")}, std::move(parts));
    }
};

// Both ignore options are set to 1, yet the parts are still converted when their text follows a
// legacy font code.
TEST_F(PageSetupTest, TextsAfterALegacyFontCodeAreConvertedWhateverTheHeaderOptions) {
    ConvertOptions[optIgnoreHeader] = 1;
    ConvertOptions[optIgnoreFooter] = 1;
    ASSERT_TRUE(Convert(PageBook(
        {PartStory(StoryKind::Header, HeaderPart::Left,
                   {R(u"Tr& ", u"Arial"), R(Codes("Th\xf8"), u".VnTime", true)}),
         PartStory(StoryKind::Header, HeaderPart::Right, {R(kViet, u"Arial")}),
         PartStory(StoryKind::Footer, HeaderPart::Center, {R(kViet, u".VnTime", false, true)})})));
    // Text before the code is not converted; the code's style stays.
    EXPECT_EQ(SavedRuns("hdr.1.1"),
              (std::vector<std::string>{"Tr& |Arial",
                                        win::WideToUtf8(Codes("Th")) + "ứ|Times New Roman"}));
    // In R, the third argument true makes this run bold, and the bold survives the change of font.
    EXPECT_EQ(SavedStory("hdr.1.1")->runs[1].format.bold, true);
    // hdr.1.3 is in Arial, not a legacy font, so it stays byte for byte.
    EXPECT_EQ(SavedRuns("hdr.1.3"), std::vector<std::string>{win::WideToUtf8(kViet) + "|Arial"});
    EXPECT_EQ(SavedRuns("ftr.1.2"), std::vector<std::string>{"Việt|Times New Roman"});
    // In R, the fourth argument true makes the footer run italic, and the italic is kept.
    EXPECT_TRUE(SavedStory("ftr.1.2")->runs[0].format.italic);
}

TEST_F(PageSetupTest, ATextThatWouldNoLongerFitStaysAndFailsTheFile) {
    // Composite letters take two units: 200 letters become 400.
    TargetKind = kKindUnicodeComposite;
    SelectTargetTable(TargetKind);
    // 200 letters that each grow to two units become 400 units once converted.
    const std::u16string letters(200, u'\xd6');
    const struct {
        const char* name;
        std::vector<office::Story> parts;
        std::string unchanged;  // the part left as it was
    } cases[] = {
        {"TooLongAlone",
         {PartStory(StoryKind::Header, HeaderPart::Left, {R(letters, u".VnTime")}),
          PartStory(StoryKind::Footer, HeaderPart::Left, {R(kViet, u".VnTime")})},
         "hdr.1.1"},
        // Each part fits alone, but not with the other part of the header.
        {"TooLongWithTheOtherParts",
         {PartStory(StoryKind::Header, HeaderPart::Left, {R(kViet, u".VnTime")}),
          PartStory(StoryKind::Header, HeaderPart::Right,
                    {R(std::u16string(110, u'\xd6'), u".VnTime")}),
          PartStory(StoryKind::Header, HeaderPart::Center,
                    {R(std::u16string(20, u'\xd6'), u".VnTime")}),
          PartStory(StoryKind::Footer, HeaderPart::Left, {R(kViet, u".VnTime")})},
         "hdr.1.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is reported as failed, but every part must still be saved. Only the `unchanged`
        // part keeps its original text, and every other part must differ from its input.
        EXPECT_FALSE(Convert(PageBook(c.parts)));
        for (const office::Story& part : c.parts) {
            const office::Story* saved = SavedStory(part.id);
            ASSERT_NE(saved, nullptr);
            if (part.id == c.unchanged)
                EXPECT_EQ(saved->Text(), part.Text());
            else
                EXPECT_NE(saved->Text(), part.Text()) << part.id;
        }
    }
}

TEST_F(PageSetupTest, APageSetupOutOfReachIsSkipped) {
    // Every Worksheet.PageSetup call fails. Conversion still succeeds, the cell is converted, and
    // the header is saved exactly as given.
    ole::Faults().Add({.className = "Worksheet", .member = "PageSetup", .times = ole::kEveryCall});
    ASSERT_TRUE(Convert(
        PageBook({PartStory(StoryKind::Header, HeaderPart::Left, {R(kViet, u".VnTime")})})));
    EXPECT_EQ(SavedCell("book.xls", 1, 1, 1).Text(), u"Việt");
    EXPECT_EQ(SavedStory("hdr.1.1")->Text(), kViet);
}

}  // namespace
}  // namespace tavilo

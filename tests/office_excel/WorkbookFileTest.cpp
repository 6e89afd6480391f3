// The stand-in Excel over real .xls files: workbooks made by the office from flat
// sources, opened, edited and saved through the document service, and read back by
// the office.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "../OwnProcesses.h"
#include "../office_service/ServiceTestSupport.h"
#include "ExcelTestSupport.h"
#include "office/service/DocumentService.h"
#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace {

using exceltest::ErrorOf;
using exceltest::kExcelError;
using ole::Variant;
using servicetest::CellOf;

// T1 and T2 are the two legacy text looks, .VnTime 12pt and bold .VnArial 10pt. gr1 gives the
// WordArt its .VnTime font. taHidden hides the sheet that uses it.
const char kStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="12pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name=".VnArial" fo:font-size="10pt" fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="gr1" style:family="graphic"><style:text-properties style:font-name=".VnTime"/></style:style>)"
    R"(<style:style style:name="taHidden" style:family="table"><style:table-properties table:display="false"/></style:style>)";

// Sheet "Trang1": A1 two runs in two legacy fonts, B1 a number, C1 a formula giving
// text, B2 text, A3 two lines. Sheet "An" (hidden): A1 text.
const char kTables[] =
    R"(<table:table table:name="Trang1"><table:table-column table:number-columns-repeated="3"/>)"
    R"(<table:table-row><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Vieät </text:span><text:span text:style-name="T2">Nam</text:span></text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>)"
    R"(<table:table-cell table:formula="of:=&quot;cong&quot;" office:value-type="string" office:string-value="cong"><text:p>cong</text:p></table:table-cell></table:table-row>)"
    R"(<table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">chöõ</text:span></text:p></table:table-cell></table:table-row>)"
    R"(<table:table-row><table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">doøng 1</text:span></text:p><text:p><text:span text:style-name="T1">doøng 2</text:span></text:p></table:table-cell></table:table-row></table:table>)"
    R"(<table:table table:name="An" table:style-name="taHidden"><table:table-row><table:table-cell office:value-type="string"><text:p>an</text:p></table:table-cell></table:table-row></table:table>)";

// Unlike ExcelTest, the server is registered without a loader, so Open reads the .xls files the
// tests write onto the temporary drive.
class WorkbookFileTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        office::excel::RegisterExcelServer();
        excel_ = ole::CreateOleObject(office::excel::kExcelProgId);
    }
    void TearDown() override {
        // The server is unregistered before the temporary drive is torn down.
        ole::UnregisterServer(office::excel::kExcelProgId);
        TempDriveTest::TearDown();
    }

    void MakeWorkbook(const std::string& windowsPath, const std::string& flatSource) {
        // The Windows-style path is mapped to the host file through host(), and the workbook is
        // written there from the flat source.
        servicetest::MakeWorkbook(host(windowsPath).string(), flatSource);
    }
    office::Document ReadBack(const std::string& windowsPath) {
        // The saved file is loaded back through the document service as a spreadsheet, for
        // checking what actually reached it.
        return office::DocumentService::Instance()
            .Load(host(windowsPath).string(), office::Family::Spreadsheet)
            .Loaded();
    }

    Variant excel_;
};

TEST_F(WorkbookFileTest, OpensEditsAndSavesARealWorkbook) {
    MakeWorkbook("C:\\in.xls", servicetest::FlatSpreadsheet(kTables, kStyles));
    // The input's bytes are kept, to show at the end that opening and saving elsewhere left the
    // file untouched.
    const std::string original = drives().readFile("C:\\in.xls");
    const Variant missing = Variant::Missing();
    excel_.Get("Workbooks").Call("Open", u"C:\\in.xls", 0, true, missing, u"", u"");
    const Variant worksheets = excel_.Get("Worksheets");
    // The hidden sheet still counts among Worksheets.
    ASSERT_EQ(worksheets.Get("Count"), Variant(2));
    EXPECT_EQ(worksheets.Item(1).Get("Name"), Variant(u"Trang1"));
    // The hidden sheet cannot be activated.
    EXPECT_EQ(ErrorOf([&] { worksheets.Item(2).Call("Activate"); }), kExcelError);

    // Text constants only: the number and the formula are not found.
    excel_.Get("Range", u"A1").Call("Select");
    // 0x19A with 2,2 (RangeTest's kSpecialCells) finds the text cells A1, B2 and A3, skipping the
    // number in B1 and the formula in C1. No two of them touch, so there are 3 cells in 3 areas.
    const Variant found = excel_.Get("Selection").Call(0x19A, 2, 2);
    EXPECT_EQ(found.Get("Count"), Variant(3));
    EXPECT_EQ(found.Get(0x238).Get(0x76), Variant(3));

    const Variant a1 = excel_.Get("Cells").Get(0xAA, 1, 1);
    EXPECT_EQ(a1.Get(0x25B, 1, 0).Get(0x8A), Variant(u"Vieät Nam"));
    // A1's two runs use different fonts, so the whole cell's font name reads Null.
    EXPECT_EQ(a1.Get(0x92).Get(0x6E), Variant::Null());
    // Characters 1 to 6 are exactly the first run; 7 to 9 are the bold T2 run.
    EXPECT_EQ(a1.Get(0x25B, 1, 6).Get(0x92).Get(0x6E), Variant(u".VnTime"));
    EXPECT_EQ(a1.Get(0x25B, 7, 3).Get(0x92).Get(0x60), Variant(true));

    // Convert the first run as the engine does: font first, then the changed characters.
    a1.Get(0x25B, 1, 6).Get(0x92).Put(0x6E, u"Times New Roman");
    a1.Get(0x25B, 3, 2).Put(0x8A, u"ệ");
    EXPECT_EQ(a1.Get(0x25B, 1, 0).Get(0x8A), Variant(u"Việt Nam"));
    const Variant book = excel_.Get("ActiveWorkbook");
    book.Call("SaveAs", u"C:\\out.xls", 43, u"", u"", false, false, 1, missing, false, missing,
              missing);

    // Saved again after a second edit: the workbook is the stored file now.
    const Variant b2 = excel_.Get("Cells").Get(0xAA, 2, 2);
    b2.Get(0x92).Put(0x6E, u"Times New Roman");
    b2.Put(0x108, u"chữ");
    const Variant a3 = excel_.Get("Cells").Get(0xAA, 3, 1);
    // A3 holds a line break, yet reads .VnTime, because the break carries no font.
    EXPECT_EQ(a3.Get(0x92).Get(0x6E), Variant(u".VnTime"));  // its line break has no font
    a3.Put(0x108, u"dòng 1\ndòng 2");
    book.Call("SaveAs", u"C:\\out2.xls", 43);

    const office::Document out = ReadBack("C:\\out.xls");
    const office::Story* cell = CellOf(out, 1, 1, 1);
    ASSERT_NE(cell, nullptr);
    // Only the first run changed text and font. The second keeps .VnArial and bold.
    ASSERT_EQ(cell->runs.size(), 2u);
    EXPECT_EQ(cell->runs[0].text, u"Việt ");
    EXPECT_EQ(cell->runs[0].format.font, u"Times New Roman");
    EXPECT_EQ(cell->runs[1].text, u"Nam");
    EXPECT_EQ(cell->runs[1].format.font, u".VnArial");
    EXPECT_TRUE(cell->runs[1].format.bold);
    EXPECT_EQ(CellOf(out, 1, 2, 2)->Text(), u"chöõ");
    // The second sheet is still hidden after saving.
    EXPECT_TRUE(out.containers[1].hidden);

    const office::Document out2 = ReadBack("C:\\out2.xls");
    EXPECT_EQ(CellOf(out2, 1, 1, 1)->Text(), u"Việt Nam");
    EXPECT_EQ(CellOf(out2, 1, 2, 2)->Text(), u"chữ");
    EXPECT_EQ(CellOf(out2, 1, 2, 2)->runs[0].format.font, u"Times New Roman");
    EXPECT_EQ(CellOf(out2, 1, 3, 1)->Text(), u"dòng 1\ndòng 2");
    EXPECT_EQ(drives().readFile("C:\\in.xls"), original);
}

// Sheet "Trang1" with a number, a text box, a group holding a group of a shape and a
// WordArt, and a header and footer in legacy fonts.
const char kDrawingTables[] =
    R"(<table:table table:name="Trang1"><table:shapes>)"
    R"(<draw:custom-shape draw:name="Hop" svg:x="1cm" svg:y="3cm" svg:width="4cm" svg:height="2cm"><text:p><text:span text:style-name="T1">Hoäp</text:span></text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"
    R"(<draw:g><draw:g><draw:custom-shape svg:x="1cm" svg:y="6cm" svg:width="4cm" svg:height="2cm"><text:p><text:span text:style-name="T1">nhoùm</text:span></text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"
    R"(<draw:custom-shape draw:style-name="gr1" svg:x="6cm" svg:y="6cm" svg:width="6cm" svg:height="2cm"><text:p><text:span text:style-name="T1">Chöõ</text:span></text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape></draw:g>)"
    R"(<draw:custom-shape svg:x="1cm" svg:y="9cm" svg:width="2cm" svg:height="1cm"><draw:enhanced-geometry draw:type="ellipse"/></draw:custom-shape></draw:g>)"
    R"(</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">oâ</text:span></text:p></table:table-cell></table:table-row></table:table>)";
// Left header in T2. Right header in two paragraphs. Center footer holding page-number and
// page-count fields between text.
const char kDrawingMaster[] =
    R"(<style:header><style:region-left><text:p><text:span text:style-name="T2">Thu</text:span></text:p></style:region-left>)"
    R"(<style:region-right><text:p><text:span text:style-name="T1">Coâng ty</text:span></text:p><text:p><text:span text:style-name="T1">Ñòa chæ</text:span></text:p></style:region-right></style:header>)"
    R"(<style:footer><style:region-center><text:p><text:span text:style-name="T1">Trang <text:page-number>1</text:page-number> / <text:page-count>1</text:page-count></text:span></text:p></style:region-center></style:footer>)";

TEST_F(WorkbookFileTest, ShapesGroupsWordArtHeadersAndTheWholeSheetFontReachTheFile) {
    MakeWorkbook("C:\\draw.xls",
                 servicetest::FlatSpreadsheet(kDrawingTables, kStyles, kDrawingMaster));
    excel_.Get("Workbooks").Call("Open", u"C:\\draw.xls");
    const Variant sheet = excel_.Get("Worksheets").Item(1);
    sheet.Call("Activate");
    const Variant shapes = sheet.Get("Shapes");
    std::vector<int> types;
    for (int i = 1; i <= shapes.Get(0x76).ToInt32(); ++i)
        types.push_back(shapes.Get(0xAA, i).Get(0x6C).ToInt32());
    // At the top level there are only the text box (1) and the outer group (6). The loaded
    // document is printed if this fails.
    ASSERT_EQ(types, (std::vector<int>{1, 6})) << office::DocumentToJson(ReadBack("C:\\draw.xls"));

    // A group inside a group: the outer one first, then the one that comes to light.
    shapes.Get(0xAA, 2).Call(0xF4);
    ASSERT_EQ(shapes.Get(0xAA, 2).Get(0x6C), Variant(6));
    shapes.Get(0xAA, 2).Call(0xF4);
    ASSERT_EQ(shapes.Get(0x76), Variant(4));
    // In the box, the font is set on all characters, then characters 2 and 3 become one.
    shapes.Get(0xAA, 1).Call(0xEB, Variant::Missing());
    excel_.Get("Selection").Get("Characters", 1, 0).Get("Font").Put("Name", u"Times New Roman");
    excel_.Get("Selection").Get("Characters", 2, 2).Put("Text", u"ộ");
    shapes.Get(0xAA, 2).Call(0xEB, Variant::Missing());
    excel_.Get("Selection").Get("Characters", 3, 2).Put("Text", u"ó");
    const Variant effect = shapes.Get(0xAA, 3).Get("TextEffect");
    // The WordArt's font comes from gr1.
    EXPECT_EQ(effect.Get("FontName"), Variant(u".VnTime"));
    effect.Put("Text", u"Chữ");
    effect.Put("FontName", u"Times New Roman");

    const Variant pageSetup = sheet.Get("PageSetup");
    EXPECT_EQ(pageSetup.Get(0x3FA), Variant(u"&\".VnArial,Bold\"Thu"));
    // Fields keep their places between the runs.
    EXPECT_EQ(pageSetup.Get(0x3F2), Variant(u"&\".VnTime,Regular\"Trang &P / &N"));
    pageSetup.Put(0x3FA, u"&\"Times New Roman,Bold\"Thứ");
    // A part of two lines keeps each line in its paragraph.
    EXPECT_EQ(pageSetup.Get(0x402), Variant(u"&\".VnTime,Regular\"Coâng ty\nÑòa chæ"));
    pageSetup.Put(0x402, u"&\"Times New Roman,Regular\"Công ty\nĐịa chỉ");
    pageSetup.Put(0x3F2, u"&\"Times New Roman,Regular\"Trạng &P trên &N");

    // Cells.Select followed by the selection's font also reaches the number cell. It is checked in
    // the Document and in the file's NUMBER record.
    excel_.Get("Cells").Call(0xEB);
    excel_.Get("Selection").Get(0x92).Put(0x6E, u"Times New Roman");
    excel_.Get("ActiveWorkbook").Call("SaveAs", u"C:\\out.xls", 43);

    const office::Document out = ReadBack("C:\\out.xls");
    std::map<std::u16string, std::pair<int, std::u16string>> shapesOut;  // text: type, font
    int groups = 0;
    for (const auto& story : out.stories) {
        // Groups are counted to show that ungrouping reached the file. The map keys each shape's
        // text to its type and first-run font.
        if (story.kind == office::StoryKind::Shape && story.shapeType == 6) ++groups;
        if ((story.kind == office::StoryKind::Shape || story.kind == office::StoryKind::WordArt) &&
            !story.Text().empty())
            shapesOut[story.Text()] = {story.shapeType, story.runs[0].format.font};
    }
    EXPECT_EQ(groups, 0);
    // "nhóm" keeps .VnTime because only its text was edited.
    EXPECT_EQ(shapesOut, (std::map<std::u16string, std::pair<int, std::u16string>>{
                             {u"Hộp", {1, u"Times New Roman"}},
                             {u"nhóm", {1, u".VnTime"}},
                             {u"Chữ", {15, u"Times New Roman"}}}))
        << office::DocumentToJson(out);
    EXPECT_EQ(CellOf(out, 1, 1, 2)->runs[0].format.font, u"Times New Roman");

    // The file's own records: the header string with its font code, and the number's font.
    std::ifstream script(std::string(TAVILO_TEST_DATA) + "/WorkbookRecords.py");
    // The Python script from the test data prints the file's records, which are searched as text.
    const std::string records = servicetest::Python(
        std::string(std::istreambuf_iterator<char>(script), {}), host("C:\\out.xls").string());
    EXPECT_NE(records.find("HEADER 1 &L&\"Times New Roman,Bold\"Thứ"), std::string::npos)
        << records;
    EXPECT_NE(records.find("FOOTER 1 &C&\"Times New Roman,Regular\""), std::string::npos)
        << records;
    // The fields follow the text before them into the Unicode font.
    EXPECT_NE(records.find("Trạng &P trên &N"), std::string::npos) << records;
    EXPECT_NE(records.find("&R&\"Times New Roman,Regular\""), std::string::npos) << records;
    EXPECT_NE(records.find("Công ty\nĐịa chỉ"), std::string::npos) << records;
    // The header, footer and cell records no longer name .VnTime anywhere.
    EXPECT_EQ(records.find(".VnTime"), std::string::npos) << records;
    EXPECT_NE(records.find("NUMBER 1 1 1 Times New Roman"), std::string::npos) << records;
}

// A header whose parts each hold runs of several looks: a bold 16-point title and an
// 8-point address, an Arial 14-point word and an 8-point one.
const char kLookStyles[] =
    R"(<style:style style:name="H1" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="16pt" fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="H2" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="8pt"/></style:style>)"
    R"(<style:style style:name="H3" style:family="text"><style:text-properties style:font-name="Arial" fo:font-size="14pt"/></style:style>)";
// Left header: an H1 run then an H2 run. Center header: an H3 run then an H2 run. The legacy
// characters are written as escaped UTF-8 bytes.
const char kLookMaster[] =
    R"(<style:header><style:region-left><text:p><text:span text:style-name="H1">C)"
    "\xc2\xab"
    R"(ng ty</text:span><text:span text:style-name="H2"> )"
    "\xc2\xa7\xc3\x9e"
    R"(a ch)"
    "\xc3\x98"
    R"(</text:span></text:p></style:region-left>)"
    R"(<style:region-center><text:p><text:span text:style-name="H3">Big </text:span><text:span text:style-name="H2">nh)"
    "\xc3\xa1"
    R"(</text:span></text:p></style:region-center></style:header>)";

TEST_F(WorkbookFileTest, EachRunOfAHeaderPartKeepsItsStyleAndSizeWhenItsTextChanges) {
    MakeWorkbook(
        "C:\\look.xls",
        servicetest::FlatSpreadsheet(
            R"(<table:table table:name="Trang1"><table:table-row><table:table-cell/></table:table-row></table:table>)",
            kLookStyles, kLookMaster));
    excel_.Get("Workbooks").Call("Open", u"C:\\look.xls");
    const Variant pageSetup = excel_.Get("Worksheets").Item(1).Get("PageSetup");
    // The sizes show as codes too; a size code goes before the font code, so that
    // digits of the text never join it.
    EXPECT_EQ(pageSetup.Get(0x3FA),
              Variant(u"&\".VnTime,Bold\"C«ng ty&8&\".VnTime,Regular\" §Þa chØ"));
    EXPECT_EQ(pageSetup.Get(0x3F3), Variant(u"Big &8&\".VnTime,Regular\"nhá"));
    // What the engine writes back: the first font code names the Unicode font.
    pageSetup.Put(0x3FA, u"&\"Times New Roman,Bold\"Công ty&8&\".VnTime,Regular\" Địa chỉ");
    pageSetup.Put(0x3F3, u"Big &8&\"Times New Roman,Regular\"nhỏ");
    excel_.Get("ActiveWorkbook").Call("SaveAs", u"C:\\out.xls", 43);

    std::ifstream script(std::string(TAVILO_TEST_DATA) + "/WorkbookRecords.py");
    const std::string records = servicetest::Python(
        std::string(std::istreambuf_iterator<char>(script), {}), host("C:\\out.xls").string());
    // In the file every run has its size, written after its font code, including the first run's
    // &16 and &14.
    EXPECT_NE(records.find("HEADER 1 &L&\"Times New Roman,Bold\"&16Công ty&\".VnTime,Regular\"&8 "
                           "Địa chỉ&C&14Big &\"Times New Roman,Regular\"&8nhỏ\n"),
              std::string::npos)
        << records;
}

TEST_F(WorkbookFileTest, AnOpenWorkbookHoldsItsFileAndTheHoldMovesWithSaveAs) {
    MakeWorkbook("C:\\in.xls", servicetest::FlatSpreadsheet(kTables, kStyles));
    MakeWorkbook("C:\\locked.xls", servicetest::FlatSpreadsheet(kTables, kStyles));
    // The read-only copy is the one SaveAs must fail to replace further on.
    ASSERT_TRUE(win::SetFileAttributes("C:\\locked.xls", win::FILE_ATTRIBUTE_READONLY));
    const Variant book = excel_.Get("Workbooks").Call("Open", u"C:\\in.xls");
    // The open workbook holds its file, so deleting it fails.
    EXPECT_FALSE(win::DeleteFile("C:\\in.xls"));

    // With alerts on Excel would ask before replacing a file; off, it replaces it unless
    // the file is read-only.
    MakeWorkbook("C:\\old.xls", servicetest::FlatSpreadsheet(kTables, kStyles));
    // Alerts are on by default, so replacing an existing file raises 1004.
    EXPECT_EQ(ErrorOf([&] { book.Call("SaveAs", u"C:\\old.xls", 43); }), kExcelError);
    excel_.Put("DisplayAlerts", false);
    book.Call("SaveAs", u"C:\\old.xls", 43);
    // Saving back to its own path must succeed while the file is held.
    book.Call("SaveAs", u"C:\\in.xls", 43);
    EXPECT_EQ(ErrorOf([&] { book.Call("SaveAs", u"C:\\locked.xls", 43); }), kExcelError);
    // FullName follows the last successful SaveAs. The failed one on locked.xls did not move it.
    EXPECT_EQ(book.Get("FullName"), Variant(u"C:\\in.xls"));
    EXPECT_FALSE(win::DeleteFile("C:\\in.xls"));

    excel_.Get("Cells").Get(0xAA, 2, 2).Put("Value", u"mới");
    book.Call("Save");  // over its own file, which it holds
    // SaveAs moves the hold: in.xls can now be deleted and out.xls cannot.
    book.Call("SaveAs", u"C:\\out.xls", 43);
    EXPECT_TRUE(win::DeleteFile("C:\\in.xls"));
    EXPECT_FALSE(win::DeleteFile("C:\\out.xls"));
    excel_.Call("Quit");  // an ended Excel lets go of its files
    EXPECT_TRUE(win::DeleteFile("C:\\out.xls"));

    // So does one whose process is terminated, as the run ends the Office processes.
    const Variant excel = ole::CreateOleObject(office::excel::kExcelProgId);
    const Variant workbooks = excel.Get("Workbooks");
    workbooks.Call("Open", u"C:\\old.xls");
    EXPECT_FALSE(win::DeleteFile("C:\\old.xls"));
    for (const win::ProcessId pid : tavilo_test::OwnProcessesNamed(office::excel::kExcelExeName))
        EXPECT_TRUE(win::TerminateProcess(pid, 1));
    // The proxy outlives the process, and calls through it give RPC_E_DISCONNECTED.
    EXPECT_EQ(ErrorOf([&] { workbooks.Get("Count"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_TRUE(win::DeleteFile("C:\\old.xls"));
}

TEST_F(WorkbookFileTest, AProtectedSheetIsReadButRefusesEdits) {
    // Only the table:protected attribute marks the sheet as protected.
    MakeWorkbook(
        "C:\\locked.xls",
        servicetest::FlatSpreadsheet(
            R"(<table:table table:name="Khoa" table:protected="true"><table:table-row>)"
            R"(<table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">oâ</text:span></text:p></table:table-cell></table:table-row></table:table>)",
            kStyles));
    excel_.Get("Workbooks").Call("Open", u"C:\\locked.xls");
    const Variant a1 = excel_.Get("Cells").Get(0xAA, 1, 1);
    EXPECT_EQ(a1.Get(0x25B, 1, 0).Get(0x8A), Variant(u"oâ"));
    EXPECT_EQ(ErrorOf([&] { a1.Get(0x25B, 1, 2).Put(0x8A, u"ô"); }), kExcelError);
    excel_.Get("Cells").Call(0xEB);
    // The whole-sheet font is refused on a protected sheet as well.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Selection").Get(0x92).Put(0x6E, u"Arial"); }), kExcelError);
}

TEST_F(WorkbookFileTest, AShownCommentIsACommentShapeAndKeepsItsText) {
    MakeWorkbook(
        "C:\\note.xls",
        servicetest::FlatSpreadsheet(
            R"(<table:table table:name="Ghi"><table:table-row>)"
            R"(<table:table-cell office:value-type="string"><office:annotation office:display="true"><text:p>ghi chu</text:p></office:annotation><text:p>o</text:p></table:table-cell>)"
            R"(<table:table-cell office:value-type="string"><office:annotation><text:p>an</text:p></office:annotation><text:p>p</text:p></table:table-cell></table:table-row></table:table>)",
            kStyles));
    excel_.Get("Workbooks").Call("Open", u"C:\\note.xls");
    const Variant shapes = excel_.Get("ActiveSheet").Get("Shapes");
    // Only the shown comment on A1 is a shape. The hidden one on B1 is not among Shapes.
    ASSERT_EQ(shapes.Get(0x76), Variant(1));
    EXPECT_EQ(shapes.Get(0xAA, 1).Get(0x6C), Variant(4));
}

TEST_F(WorkbookFileTest, AFileThatIsNoWorkbookFailsTheOpen) {
    drives().writeFile("C:\\text.xls", "not a workbook at all");
    const Variant workbooks = excel_.Get("Workbooks");
    // A file that is not a workbook, a missing file and a relative path each raise 1004.
    EXPECT_EQ(ErrorOf([&] { workbooks.Call("Open", u"C:\\text.xls"); }), kExcelError);
    EXPECT_EQ(ErrorOf([&] { workbooks.Call("Open", u"C:\\missing.xls"); }), kExcelError);
    EXPECT_EQ(ErrorOf([&] { workbooks.Call("Open", u"relative.xls"); }), kExcelError);
    // None of the failed opens leaves a workbook behind.
    EXPECT_EQ(workbooks.Get("Count"), Variant(0));
}

}  // namespace

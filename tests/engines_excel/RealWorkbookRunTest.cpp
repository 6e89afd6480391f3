// Real .xls workbooks, made by the office from flat sources, converted by a whole
// run with the engines the program uses; the office reads the results back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "../IconvText.h"
#include "../app_run/RunTestSupport.h"
#include "../office_service/ServiceTestSupport.h"
#include "app/Run.h"
#include "conversion/VarConst.h"
#include "office/service/DocumentService.h"
#include "ole/automation/Servers.h"
#include "win/CodePage.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using servicetest::CellOf;
using testing::FakeRunHost;
using testing::SentMessage;

// 8-bit codes as the characters of the same value, in UTF-8 (for the XML sources).
std::string Latin1(std::string_view bytes) {
    // Widens each byte to the code point of the same value and then encodes it as UTF-8. Byte
    // 0xE9, for example, becomes the two bytes C3 A9, so legacy codes pass through XML unchanged.
    std::u16string wide;
    for (unsigned char c : bytes) wide += static_cast<char16_t>(c);
    return win::WideToUtf8(wide);
}

// What glibc makes of bytes in a charset, as UTF-8.
std::string ByIconv(const std::string& bytes, const char* charset) {
    // Serves as the expected value: the engine's output is compared against iconv decoding the
    // same legacy bytes in the charset given.
    return win::WideToUtf8(tavilo_test::IconvToUtf16(bytes, charset));
}

// A run in a text style; its text is already UTF-8.
std::string StyledSpan(const char* style, const std::string& utf8) {
    return std::string("<text:span text:style-name=\"") + style + "\">" + utf8 + "</text:span>";
}
// Carries legacy bytes into the XML one character per byte, styled with `style`, whose font
// decides how the engine reads them.
std::string Span(const char* style, std::string_view legacy) {
    return StyledSpan(style, Latin1(legacy));
}
std::string TextCell(const std::string& content) {
    // A string cell holding one paragraph of the given spans.
    return R"(<table:table-cell office:value-type="string"><text:p>)" + content +
           "</text:p></table:table-cell>";
}

// T1 to T4 give the cell spans their legacy fonts, with T3 and T4 bold. gr1 is the graphic style
// that gives the WordArt its font. taHidden hides a sheet.
const char kStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="12pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name="VNI-Times" fo:font-size="12pt"/></style:style>)"
    R"(<style:style style:name="T3" style:family="text"><style:text-properties style:font-name="VNI-Times" fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="T4" style:family="text"><style:text-properties style:font-name=".VnArial" fo:font-weight="bold"/></style:style>)"
    // A WordArt keeps the font of its graphic style in the file, not of its spans.
    R"(<style:style style:name="gr1" style:family="graphic"><style:text-properties style:font-name=".VnTime"/></style:style>)"
    R"(<style:style style:name="taHidden" style:family="table"><style:table-properties table:display="false"/></style:style>)";

// The trailing comma and space let the span that follows in the same cell read on as one phrase.
const std::string kTcvn3Phrase = "Vi\xd6t Nam, ";
// 60 repetitions of a 5-byte word make 300 characters for A2.
const std::string kLongTcvn3 = [] {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Vi\xd6t ";
    return text;
}();

// Trang1: A1 TCVN3 and VNI in one cell, B1 a number, C1 a formula giving text,
// A2 a cell of 300 characters. An (hidden): A1 TCVN3. Ba: B2 bold VNI.
std::string Tables() {
    // Sheet "An" uses taHidden, and the test expects its cell to stay in .VnTime. C1 is a formula
    // with a string result, and B1 a number.
    return R"(<table:table table:name="Trang1"><table:table-column table:number-columns-repeated="3"/><table:table-row>)" +
           TextCell(Span("T1", kTcvn3Phrase) + Span("T2", "Tie\xe1ng Vie\xe4t")) +
           R"(<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>)"
           R"(<table:table-cell table:formula="of:=&quot;cong&quot;" office:value-type="string" office:string-value="cong"><text:p>cong</text:p></table:table-cell>)"
           "</table:table-row><table:table-row>" +
           TextCell(Span("T1", kLongTcvn3)) +
           "</table:table-row></table:table>"
           R"(<table:table table:name="An" table:style-name="taHidden"><table:table-row>)" +
           TextCell(Span("T1", "Vi\xd6t")) +
           "</table:table-row></table:table>"
           R"(<table:table table:name="Ba"><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell/></table:table-row><table:table-row><table:table-cell/>)" +
           TextCell(Span("T3", "Vie\xe4t Nam")) + "</table:table-row></table:table>";
}

// A text box, a group of a shape and a WordArt, a cell, and a header and footer in
// legacy fonts.
std::string DrawingTables() {
    // %Y, %T, %G and %P are filled in by `make` for each shape.
    const std::string shape =
        R"(<draw:custom-shape draw:style-name="gr1" svg:x="1cm" svg:y="%Ycm" svg:width="4cm" svg:height="2cm"><text:p>%T</text:p><draw:enhanced-geometry draw:type="%G"%P/></draw:custom-shape>)";
    // Each placeholder occurs once, so a single find and replace per placeholder is enough. A
    // WordArt gets fontwork geometry plus the text-path attributes, and a plain shape gets a
    // rectangle with none.
    auto make = [&shape](const char* y, const std::string& text, bool wordArt) {
        std::string xml = shape;
        xml.replace(xml.find("%Y"), 2, y);
        xml.replace(xml.find("%T"), 2, text);
        xml.replace(xml.find("%G"), 2, wordArt ? "fontwork-plain-text" : "rectangle");
        xml.replace(
            xml.find("%P"), 2,
            wordArt
                ? R"( draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape")"
                : "");
        return xml;
    };
    // One shape sits at the top, and a draw:g group holds a second shape and the WordArt. All of
    // them use the gr1 style.
    return R"(<table:table table:name="Trang1"><table:shapes>)" +
           make("3", Span("T1", "H\xe9p"), false) + "<draw:g>" +
           make("6", Span("T1", "nh\xe3m"), false) + make("9", Span("T1", "Ch\xf7"), true) +
           "</draw:g></table:shapes><table:table-row>" + TextCell(Span("T1", "Vi\xd6t")) +
           "</table:table-row></table:table>";
}

std::string DrawingMaster() {
    // The header's left region uses T4, which is bold .VnArial, and the footer's center region
    // uses T1.
    return R"(<style:header><style:region-left><text:p>)" + Span("T4", "Th\xf8") +
           R"(</text:p></style:region-left></style:header><style:footer><style:region-center><text:p>)" +
           Span("T1", "Trang cu\xe8i") + "</text:p></style:region-center></style:footer>";
}

// What the file's own records say (header and footer strings, the font of each
// number), read by python3-olefile without the office.
std::string WorkbookRecords(const std::string& hostPath) {
    // Reads the script from the source tree at run time, then runs it through servicetest::Python
    // against the host path.
    std::ifstream script(std::string(TAVILO_SOURCE_DIR) + "/tests/office_excel/WorkbookRecords.py");
    return servicetest::Python(std::string(std::istreambuf_iterator<char>(script), {}), hostPath);
}

const char kWesternStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name="VISCII Times" fo:font-size="12pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name="VPS Times" fo:font-size="12pt"/></style:style>)"
    R"(<style:style style:name="gr1" style:family="graphic"><style:text-properties style:font-name="VISCII Times"/></style:style>)";

// VISCII capitals with dots and hooks (Ệ 0x8E, Ọ 0x9A, Ố 0x8F undefined in the Western
// code page) and VPS ệ (0x8C), in a cell, a text box, a WordArt, a header and a footer.
const std::string kVisciiTitle =
    "VI\x8eT NAM H\x9a"
    "C T\x8fT";
const std::string kVpsViet = "Vi\x8ct";

std::string WesternSpan(const char* style, std::string_view legacy) {
    // Turns legacy bytes into the characters the office holds for them (AsHeldByOffice), then into
    // UTF-8 for the XML.
    return StyledSpan(style, win::WideToUtf8(tavilo_test::AsHeldByOffice(std::string(legacy))));
}

std::string WesternTables() {
    const std::string wordArt =
        R"(<draw:custom-shape draw:style-name="gr1" svg:x="1cm" svg:y="6cm" svg:width="6cm" svg:height="2cm"><text:p>)" +
        WesternSpan("T1", kVisciiTitle) +
        R"(</text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape>)";
    // The text box carries no graphic style, so its font comes only from the T1 span.
    const std::string textBox =
        R"(<draw:custom-shape svg:x="1cm" svg:y="3cm" svg:width="6cm" svg:height="2cm"><text:p>)" +
        WesternSpan("T1", kVisciiTitle) +
        R"(</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)";
    // The text box comes before the WordArt, and the two cells use a different legacy font each.
    return R"(<table:table table:name="Trang1"><table:shapes>)" + textBox + wordArt +
           R"(</table:shapes><table:table-column table:number-columns-repeated="2"/><table:table-row>)" +
           TextCell(WesternSpan("T1", kVisciiTitle)) + TextCell(WesternSpan("T2", kVpsViet)) +
           "</table:table-row></table:table>";
}

std::string WesternMaster() {
    // The header holds VPS text in T2, and the footer holds the VISCII title in T1.
    return R"(<style:header><style:region-left><text:p>)" + WesternSpan("T2", kVpsViet) +
           R"(</text:p></style:region-left></style:header><style:footer><style:region-center><text:p>)" +
           WesternSpan("T1", kVisciiTitle) + "</text:p></style:region-center></style:footer>";
}

class RealWorkbookRunTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        // The source root, destination, chosen folder and temporary folder are set per test so
        // that the run resolves paths on the temporary drive.
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
        SourceKindSet = 0b100111;
        TempFolder = "c:\\windows\\temp\\";
        runHost.sourceKind = kKindNone;
        RegisterOfficeServers();
    }
    void TearDown() override {
        // Removes the Excel server registered by RegisterOfficeServers, so no registration carries
        // over to the next test.
        ole::UnregisterServer("Excel.Application");
        TempDriveTest::TearDown();
    }

    void MakeWorkbook(const std::string& windowsPath, const std::string& flatSource) {
        // Converts the Windows path to its host path on the temporary drive before the office
        // writes the workbook there.
        servicetest::MakeWorkbook(host(windowsPath).string(), flatSource);
    }
    office::Document ReadBack(const std::string& windowsPath) {
        // Loads the converted file through the office again, so the checks see what was actually
        // written to disk.
        return office::DocumentService::Instance()
            .Load(host(windowsPath).string(), office::Family::Spreadsheet)
            .Loaded();
    }
    // The cell's text in UTF-8, with every run in font.
    static std::string TextIn(const office::Story* cell, std::u16string_view font) {
        // Returns a marker string when the cell is missing or any run has another font, so that
        // EXPECT_EQ shows which of the two went wrong.
        if (!cell) return "(no cell)";
        for (const office::Run& run : cell->runs)
            if (run.format.font != font) return "(font " + win::WideToUtf8(run.format.font) + ")";
        return win::WideToUtf8(cell->Text());
    }

    testing::OfficeProcessTurn turn;
    FakeRunHost runHost;
};

TEST_F(RealWorkbookRunTest, CellsAreConvertedInTheUnicodeFontAndTheOriginalIsBackedUp) {
    MakeWorkbook("C:\\docs\\book.xls", servicetest::FlatSpreadsheet(Tables(), kStyles));
    const std::string original = readFile("C:\\docs\\book.xls");
    testing::SelectFiles(runHost, {"c:\\docs\\book.xls"});

    RunConversion(runHost);

    // A single file result of {0, 0} is expected for the one workbook selected.
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}}));
    // The untouched original is copied under NON_UNICODE_BACKUP, keeping its folder path.
    EXPECT_TRUE(readFile("C:\\NON_UNICODE_BACKUP\\docs\\book.xls") == original);
    const office::Document book = ReadBack("C:\\docs\\book.xls");
    const std::u16string unicode = u"Times New Roman";
    // Both runs of A1 are converted: the TCVN3 phrase as iconv reads it, followed by the VNI text.
    EXPECT_EQ(TextIn(CellOf(book, 1, 1, 1), unicode),
              ByIconv(kTcvn3Phrase, "TCVN5712-1") + "Tiếng Việt");
    EXPECT_EQ(TextIn(CellOf(book, 1, 2, 1), unicode), ByIconv(kLongTcvn3, "TCVN5712-1"));
    // The formula is still a formula, not a text constant.
    EXPECT_EQ(CellOf(book, 1, 1, 3), nullptr);
    // The hidden sheet keeps its text and its font.
    EXPECT_EQ(TextIn(CellOf(book, 2, 1, 1), u".VnTime"), Latin1("Vi\xd6t"));
    const office::Story* bold = CellOf(book, 3, 2, 2);
    EXPECT_EQ(TextIn(bold, unicode), "Việt Nam");
    EXPECT_TRUE(bold && bold->runs[0].format.bold);
    // Every cell is in the Unicode font, the number too.
    EXPECT_NE(
        WorkbookRecords(host("C:\\docs\\book.xls").string()).find("NUMBER 1 1 2 Times New Roman"),
        std::string::npos);
}

// A workbook whose host name is no UTF-8 ("Báo cáo.xls" in TCVN3, as old archives
// leave names) reaches the stand-in Excel and the office under its own name.
TEST_F(RealWorkbookRunTest, AWorkbookWithAnEightBitNameConverts) {
    // The name bytes go to the workbook and to the office unchanged, as they are.
    const std::string path = "C:\\docs\\B\xB8o c\xB8o.xls";
    MakeWorkbook(path, servicetest::FlatSpreadsheet(Tables(), kStyles));
    testing::SelectFiles(runHost, {path});

    RunConversion(runHost);

    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}}));
    EXPECT_EQ(TextIn(CellOf(ReadBack(path), 1, 2, 1), u"Times New Roman"),
              ByIconv(kLongTcvn3, "TCVN5712-1"));
}

TEST_F(RealWorkbookRunTest, ShapesWordArtHeadersAndFootersAreConvertedInTheUnicodeFont) {
    MakeWorkbook("C:\\docs\\draw.xls",
                 servicetest::FlatSpreadsheet(DrawingTables(), kStyles, DrawingMaster()));
    const std::string original = readFile("C:\\docs\\draw.xls");
    testing::SelectFiles(runHost, {"c:\\docs\\draw.xls"});
    // WordArt is converted only with this option at 0, so it is switched on for this run.
    runHost.options[optIgnoreWordArt] = 0;

    RunConversion(runHost);

    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}}));
    EXPECT_TRUE(readFile("C:\\NON_UNICODE_BACKUP\\docs\\draw.xls") == original);
    const office::Document book = ReadBack("C:\\docs\\draw.xls");
    std::map<std::string, std::string> texts;  // story kind and shape type: text|font
    for (const office::Story& story : book.stories) {
        // Stories with no text, such as pictures, are left out of the comparison.
        if (story.Text().empty()) continue;
        std::string key = story.kind == office::StoryKind::Header   ? "header"
                          : story.kind == office::StoryKind::Footer ? "footer"
                          : story.kind == office::StoryKind::Cell
                              ? "cell"
                              : "shape " + std::to_string(story.shapeType);
        // " top" is added only to Shape stories without a parent. WordArt has kind WordArt, so
        // "shape 15" carries no suffix even at the top.
        if (story.kind == office::StoryKind::Shape && story.parent.empty()) key += " top";
        texts[key + " " + win::WideToUtf8(story.Text())] = TextIn(&story, u"Times New Roman");
        EXPECT_NE(story.shapeType, 6) << "a group is left";
    }
    const std::string hop = ByIconv("H\xe9p", "TCVN5712-1"),
                      nhom = ByIconv("nh\xe3m", "TCVN5712-1"),
                      chu = ByIconv("Ch\xf7", "TCVN5712-1"), thu = ByIconv("Th\xf8", "TCVN5712-1"),
                      trang = ByIconv("Trang cu\xe8i", "TCVN5712-1");
    // Both rectangles appear with " top", which shows the group was dissolved. Each text is
    // expected unchanged in Times New Roman.
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"cell Việt", "Việt"},
                                                         {"shape 1 top " + hop, hop},
                                                         {"shape 1 top " + nhom, nhom},
                                                         {"shape 15 " + chu, chu},
                                                         {"header " + thu, thu},
                                                         {"footer " + trang, trang}}));
    const std::string records = WorkbookRecords(host("C:\\docs\\draw.xls").string());
    // The header record keeps the &L section code and the Bold style, with the font name replaced
    // by Times New Roman.
    EXPECT_NE(records.find("HEADER 1 &L&\"Times New Roman,Bold\"" + thu), std::string::npos)
        << records;
}

TEST_F(RealWorkbookRunTest, CodesTheOfficeHoldsAsWesternLettersAreConverted) {
    MakeWorkbook("C:\\docs\\western.xls",
                 servicetest::FlatSpreadsheet(WesternTables(), kWesternStyles, WesternMaster()));
    testing::SelectFiles(runHost, {"c:\\docs\\western.xls"});
    runHost.options[optIgnoreWordArt] = 0;

    RunConversion(runHost);

    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}}));
    const office::Document book = ReadBack("C:\\docs\\western.xls");
    const std::string title = ByIconv(kVisciiTitle, "VISCII");
    std::map<std::string, std::string> texts;  // story kind: text in the Unicode font
    for (const office::Story& story : book.stories) {
        if (story.Text().empty()) continue;
        // The key holds only the kind, the column or the shape type, so each kind is expected once
        // and a later story would overwrite an earlier one.
        const std::string key = story.kind == office::StoryKind::Header   ? "header"
                                : story.kind == office::StoryKind::Footer ? "footer"
                                : story.kind == office::StoryKind::Cell
                                    ? "cell " + std::to_string(story.column)
                                    : "shape " + std::to_string(story.shapeType);
        texts[key] = TextIn(&story, u"Times New Roman");
    }
    // The VISCII title is expected in every place it was used, and the VPS text becomes "Việt" in
    // cell 2 and in the header.
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"cell 1", title},
                                                         {"cell 2", "Việt"},
                                                         {"shape 1", title},
                                                         {"shape 15", title},
                                                         {"header", "Việt"},
                                                         {"footer", title}}));
}

}  // namespace
}  // namespace tavilo

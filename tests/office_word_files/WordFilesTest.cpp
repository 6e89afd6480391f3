// The stand-in Word over real files: .doc and .rtf opened through the document service,
// edited through the automation members the converter uses, saved in each Word format
// and read back, by Word itself and by LibreOffice's own text export; files the office
// cannot read fail the Open.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "../OwnProcesses.h"
#include "ServiceTestSupport.h"
#include "WordFilesSupport.h"
#include "office/service/DocumentService.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace {

using office::FileFormat;
using ole::Variant;
using servicetest::ReadFile;

// P1 and T1 give .VnTime at 13pt; T2 gives .VnArial at 10pt, bold. The round trip later expects
// the bold run to keep its size 10 and its boldness after the main text takes Times New Roman.
const char kStyles[] =
    R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties style:font-name=".VnTime" fo:font-size="13pt"/></style:style>)"
    R"(<style:style style:name="T1" style:family="text"><style:text-properties style:font-name=".VnTime" fo:font-size="13pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name=".VnArial" fo:font-size="10pt" fo:font-weight="bold"/></style:style>)";

// A one-pixel PNG.
const char kPixel[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";

// Main text in two fonts, a table, a picture in the text, a header and a footer.
std::string Source() {
    // The table's two cells read back through Word as "o1\r\ao2\r\a\r\a": each cell ends in \r\a
    // and the row adds one more \r\a. The heading is checked only in LibreOffice's HTML export.
    const std::string body =
        R"(<text:p text:style-name="P1"><text:span text:style-name="T1">Tieng Viet </text:span><text:span text:style-name="T2">dam</text:span></text:p>)"
        R"(<table:table table:name="B"><table:table-column table:number-columns-repeated="2"/>)"
        R"(<table:table-row><table:table-cell><text:p text:style-name="P1">o1</text:p></table:table-cell><table:table-cell><text:p text:style-name="P1">o2</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<text:p text:style-name="P1">sau<draw:frame draw:name="Anh" text:anchor-type="as-char" svg:width="1cm" svg:height="1cm"><draw:image><office:binary-data>)" +
        std::string(kPixel) + R"(</office:binary-data></draw:image></draw:frame></text:p>)" +
        R"(<text:h text:style-name="Heading_20_1" text:outline-level="1">Tieu de</text:h>)";
    // The header and footer use P1, so their .VnTime is untouched when only the main Range's font
    // is set, and the saved header is expected to read .VnTime.
    const std::string master =
        R"(<style:header><text:p text:style-name="P1">dau trang</text:p></style:header>)"
        R"(<style:footer><text:p text:style-name="P1">chan trang</text:p></style:footer>)";
    // The heading's style is a common one: it goes before the automatic styles.
    std::string source = servicetest::FlatText(body, kStyles, master);
    // std::string::insert throws std::out_of_range if the FlatText result has no automatic-styles
    // element, because find then returns npos.
    source.insert(
        source.find("<office:automatic-styles>"),
        R"(<office:styles><style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"/></office:styles>)");
    return source;
}

// A graphic style that gives WordArt its font (a fontwork text takes its shape's font).
const char kArtStyle[] =
    R"(<style:style style:name="gr1" style:family="graphic"><style:text-properties style:font-name=".VnTime"/></style:style>)";

// anchor and position are pasted in as raw attribute text: anchor follows the space after the
// name, and position must begin with its own space. An empty anchor, as for the grouped WordArt,
// leaves out the anchor attribute.
std::string Fontwork(const std::string& name, const std::string& anchor, const std::string& text,
                     const std::string& position) {
    return R"(<draw:custom-shape draw:style-name="gr1" draw:name=")" + name + "\" " + anchor +
           position + R"( svg:width="6cm" svg:height="2cm"><text:p>)" + text +
           R"(</text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape>)";
}

// Every kind of story besides the main text: a drop-down form field, inline WordArt,
// floating WordArt, a text box, a group of a text shape and WordArt, a text box in the
// header.
std::string PartsSource() {
    // One drop-down with two entries, inline WordArt (as-char), floating WordArt, a text box
    // frame, and a group holding a rectangle with text and a WordArt shape. Each piece of text is
    // distinct, so the test can find each story by its text.
    const std::string body =
        R"(<text:p>Chon <field:fieldmark xmlns:field="urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN" text:name="Chon"><field:param field:name="Dropdown_ListEntry" field:value="Mot"/><field:param field:name="Dropdown_ListEntry" field:value="Hai"/></field:fieldmark> xong</text:p>)"
        R"(<text:p>Dong )" +
        Fontwork("ArtIn", R"(text:anchor-type="as-char")", "Chu trong dong", "") +
        R"( sau</text:p><text:p>Noi)" +
        Fontwork("ArtFloat", R"(text:anchor-type="paragraph")", "Chu noi",
                 R"( svg:x="1cm" svg:y="3cm")") +
        R"(</text:p><text:p>Hop<draw:frame draw:name="Box" text:anchor-type="paragraph" svg:x="1cm" svg:y="6cm" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>trong hop</text:p></draw:text-box></draw:frame></text:p>)"
        R"(<text:p>Nhom<draw:g text:anchor-type="paragraph" draw:name="Nhom"><draw:custom-shape draw:name="R1" svg:x="1cm" svg:y="9cm" svg:width="4cm" svg:height="2cm"><text:p>trong nhom</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)" +
        Fontwork("A2", "", "nghe thuat nhom", R"( svg:x="6cm" svg:y="9cm")") +
        R"(</draw:g></text:p>)";
    // The header holds its own text box (HBox) and floating WordArt (HArt). These are reached
    // through the header's Shapes, not the document's.
    const std::string master =
        R"(<style:header><text:p>dau trang<draw:frame draw:name="HBox" text:anchor-type="paragraph" svg:width="4cm" svg:height="1cm"><draw:text-box><text:p>hop dau</text:p></draw:text-box></draw:frame>)" +
        Fontwork("HArt", R"(text:anchor-type="paragraph")", "chu dau",
                 R"( svg:x="8cm" svg:y="0cm")") +
        R"(</text:p></style:header>)";
    // kArtStyle is passed as the automatic styles so that gr1, which every Fontwork shape names,
    // exists and gives the WordArt its .VnTime font.
    return servicetest::FlatText(body, kArtStyle, master);
}

// Whether a stream of the compound file at hostPath holds a PNG (python3-olefile).
const char kHoldsPngScript[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print(any(b"\x89PNG" in ole.openstream(e).read() for e in ole.listdir()))
)";

// Each test gets its temporary drives and a fresh Word automation object. The server is registered
// before the object is created from its ProgID, because the creation looks the ProgID up.
class WordFilesTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        office::word::RegisterWordServer();
        word_ = ole::CreateOleObject(office::word::kWordProgId);
    }
    void TearDown() override {
        // Ending the instances closes their documents in the office, before their drive goes.
        ole::UnregisterServer(office::word::kWordProgId);
        // word_ is released after the server is unregistered and before the drives are torn down,
        // matching the comment above.
        word_ = Variant();
        TempDriveTest::TearDown();
    }

    // The path goes over as a wide string passed by reference. The returned Variant is the opened
    // document, which is also counted in Documents.
    Variant Open(const std::string& path) {
        return word_.Get("Documents").Call("Open", ole::ByRef(Variant(win::Utf8ToWide(path))));
    }
    // Text of the first section's primary header. Word ends a story's text with \r, so the
    // expected values carry it.
    std::u16string HeaderText(const Variant& document) {
        return document.Get("Sections")
            .Item(1)
            .Get("Headers")
            .Item(1)
            .Get("Range")
            .Get("Text")
            .ToString();
    }

    Variant word_;
};

// starts holds the first bytes the saved file must begin with: the compound-file signature for
// .doc and "{\rtf" for Rich Text.
struct FormatCase {
    const char* extension;
    FileFormat made;  // the format of the fixture
    int saveAs;       // the FileFormat given to SaveAs
    const char* starts;
};

class WordRoundTripTest : public WordFilesTest, public ::testing::WithParamInterface<FormatCase> {};

// The fixture is made in c.made, opened through Word, edited the way the converter edits, and
// saved twice. Both saved files are then reopened through Word, loaded through the service and
// exported by LibreOffice.
TEST_P(WordRoundTripTest, ChangesOfMainTextTableAndHeaderComeBack) {
    const FormatCase& c = GetParam();
    const std::string in =
        wordfiles::MakeWordFile(drives(), std::string("in.") + c.extension, Source(), c.made);
    Variant document = Open(in);
    EXPECT_EQ(word_.Get("Documents").Get("Count"), Variant(1));
    EXPECT_EQ(document.Get("FullName"), Variant(win::Utf8ToWide(in)));

    // What was loaded: the stories, the runs' fonts, the table's cell marks.
    Variant main = document.Get("Range");
    const std::u16string text = main.Get("Text").ToString();
    // rfind with position 0 can only match at the start, so comparing with 0 is a starts-with
    // test.
    EXPECT_EQ(text.rfind(u"Tieng Viet dam\r", 0), 0u) << win::WideToUtf8(text);
    EXPECT_NE(text.find(u"o1\r\ao2\r\a\r\a"), std::u16string::npos);
    // Characters are counted from 1. Item 1 is the T of "Tieng", in .VnTime. "Tieng Viet " is 11
    // characters long, so Item 12 is the d of the bold .VnArial run.
    EXPECT_EQ(main.Get("Characters").Item(1).Get("Font").Get("Name"), Variant(u".VnTime"));
    EXPECT_EQ(main.Get("Characters").Item(12).Get("Font").Get("Name"), Variant(u".VnArial"));
    // The whole Range mixes two fonts, so its font name reads empty.
    EXPECT_EQ(main.Get("Font").Get("Name"), Variant(u""));
    EXPECT_EQ(HeaderText(document), u"dau trang\r");

    // The converter's kinds of change: a character written, a replace-all in the table,
    // the main text set to one font, a header character written.
    main.Get("Characters").Item(9).Put("Text", u"ệ");
    const Variant find = main.Get("Find");
    find.Put("Text", u"o2");
    find.Get("Replacement").Put("Text", u"Ô hai");
    // With Wrap set to 1, the search goes on past the end of the range.
    find.Put("Wrap", 1);
    // Ten Missing arguments skip Execute's optional arguments up to the eleventh, Replace. Its 2
    // replaces every o2, which here is the table cell's.
    EXPECT_EQ(
        find.Call("Execute", Variant::Missing(), Variant::Missing(), Variant::Missing(),
                  Variant::Missing(), Variant::Missing(), Variant::Missing(), Variant::Missing(),
                  Variant::Missing(), Variant::Missing(), Variant::Missing(), 2),
        Variant(true));
    document.Get("Range").Get("Font").Put("Name", u"Times New Roman");
    // Character 1 of "dau trang" becomes Đ, so the saved header reads "Đau trang\r".
    document.Get("Sections")
        .Item(1)
        .Get("Headers")
        .Item(1)
        .Get("Range")
        .Get("Characters")
        .Item(1)
        .Put("Text", u"Đ");

    const std::string out = std::string("C:\\out.") + c.extension;
    // After SaveAs, FullName names the new file, and the next edits belong to it.
    document.Call("SaveAs", win::Utf8ToWide(out), c.saveAs);
    EXPECT_EQ(document.Get("FullName"), Variant(win::Utf8ToWide(out)));
    // Edits after a save are saved too (the document now is the saved file), in the
    // format it was saved in when the format is left off.
    document.Get("Range").Get("Characters").Item(1).Put("Text", u"t");
    const std::string again = std::string("C:\\again.") + c.extension;
    document.Call("SaveAs", win::Utf8ToWide(again));
    document.Call("Close");
    EXPECT_EQ(word_.Get("Documents").Get("Count"), Variant(0));

    // out and again have to agree on every check except the first word. again shows that a SaveAs
    // without a format kept the format of the previous save.
    for (const std::string& path : {out, again}) {
        SCOPED_TRACE(path);
        // host maps the C: path to the file under the drive's host folder, so the saved bytes are
        // read directly.
        EXPECT_EQ(ReadFile(host(path).string()).rfind(c.starts, 0), 0u);
        const Variant saved = Open(path);
        const Variant range = saved.Get("Range");
        const std::u16string first = path == again ? u"tieng" : u"Tieng";
        EXPECT_EQ(range.Get("Text").ToString().rfind(first + u" Việt dam\r", 0), 0u)
            << win::WideToUtf8(range.Get("Text").ToString());
        EXPECT_NE(range.Get("Text").ToString().find(u"o1\r\aÔ hai\r\a\r\a"), std::u16string::npos);
        EXPECT_EQ(range.Get("Font").Get("Name"), Variant(u"Times New Roman"));
        EXPECT_EQ(HeaderText(saved), u"Đau trang\r");
        EXPECT_EQ(saved.Get("Sections")
                      .Item(1)
                      .Get("Headers")
                      .Item(1)
                      .Get("Range")
                      .Get("Font")
                      .Get("Name"),
                  Variant(u".VnTime"));
        EXPECT_EQ(saved.Get("Sections").Item(1).Get("Footers").Item(1).Get("Range").Get("Text"),
                  Variant(u"chan trang\r"));
        saved.Call("Close");
    }

    // What Word does not touch stays: sizes, bold, the picture.
    const office::Document loaded =
        office::DocumentService::Instance().Load(host(out).string(), office::Family::Text).Loaded();
    const office::Run* bold = servicetest::FindRun(loaded, u"dam");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->format, (office::CharFormat{u"Times New Roman", 10, true, false}));
    EXPECT_EQ(servicetest::FindRun(loaded, u"Tieng Việt ")->format.size, 13);
    // A .doc (saveAs 0) is a compound file, so olefile scans its streams for the PNG signature.
    // Rich Text shows the picture as a \pngblip group.
    if (c.saveAs == 0)
        EXPECT_EQ(servicetest::Python(kHoldsPngScript, host(out).string()), "True\n");
    else
        EXPECT_NE(ReadFile(host(out).string()).find("\\pngblip"), std::string::npos);

    // LibreOffice's own reading of the saved file: its text, and in its HTML the heading
    // still a heading.
    const std::string exported =
        wordfiles::Exported({host(out).string()}, "txt:Text (encoded):UTF8").begin()->second;
    EXPECT_NE(exported.find("Tieng Việt dam"), std::string::npos) << exported;
    EXPECT_NE(exported.find("Ô hai"), std::string::npos) << exported;
    const std::string html =
        wordfiles::Exported({host(out).string()}, "html:HTML (StarWriter)").begin()->second;
    // Between <h1 ...> and the heading's text, other tags may stand, and any whitespace may
    // separate the two words.
    EXPECT_TRUE(std::regex_search(html, std::regex("<h1[^>]*>(<[^>]*>)*Tieu\\s+de"))) << html;
}

// Each instance is named by its extension, so the tests run as .../doc and .../rtf.
INSTANTIATE_TEST_SUITE_P(Formats, WordRoundTripTest,
                         ::testing::Values(FormatCase{"doc", FileFormat::Word97, 0,
                                                      "\xD0\xCF\x11\xE0"},
                                           FormatCase{"rtf", FileFormat::RichText, 6, "{\\rtf"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// The fixture is Rich Text, so saving as format 0 is a real conversion. Each target has no
// extension, so only the start of its bytes shows what was written.
TEST_F(WordFilesTest, EachSaveFormatStoresAFileOfItsKind) {
    const std::string in =
        wordfiles::MakeWordFile(drives(), "f.rtf", Source(), FileFormat::RichText);
    const Variant document = Open(in);
    const std::pair<int, std::string> formats[] = {
        {0, "\xD0\xCF\x11\xE0"}, {6, "{\\rtf"}, {8, "<!DOCTYPE"}};
    for (const auto& [format, start] : formats) {
        const std::string out = "C:\\out" + std::to_string(format);
        document.Call("SaveAs", win::Utf8ToWide(out), format);
        EXPECT_EQ(ReadFile(host(out).string()).substr(0, start.size()), start) << format;
    }
    // A format Word has but the stand-in does not write fails the call and writes nothing.
    EXPECT_EQ(ole::ErrorOf([&] { document.Call("SaveAs", u"C:\\out2", 2); }),
              ole::DISP_E_EXCEPTION);
    EXPECT_FALSE(std::filesystem::exists(host("C:\\out2")));
}

TEST_F(WordFilesTest, FilesTheOfficeCannotReadFailTheOpen) {
    const std::string good =
        wordfiles::MakeWordFile(drives(), "good.doc", Source(), FileFormat::Word97);
    const std::string bytes = ReadFile(host(good).string());
    // The first third of a good .doc: the start is valid, the rest is gone.
    writeFile("C:\\truncated.doc", bytes.substr(0, bytes.size() / 3));
    writeFile("C:\\password.doc", wordfiles::PasswordProtected(host(good).string()));
    // A compound-file signature followed by 3000 filler bytes, which cannot be read as a compound
    // file.
    writeFile("C:\\corrupt.doc",
              std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(3000, '\x5A'));
    writeFile("C:\\empty.doc", "");
    // A workbook: a visible Word's "open this file" for any file of the list opens only
    // word-processor documents.
    servicetest::WriteFile((hostRoot() / "sheet.fods").string(),
                           servicetest::FlatSpreadsheet(R"(<table:table table:name="A"/>)"));
    // The workbook is made through the service from a flat spreadsheet and saved as Excel 97, so
    // it is a readable office file that is not a text document.
    office::DocumentService::Instance()
        .Load((hostRoot() / "sheet.fods").string(), office::Family::Spreadsheet)
        .Save({}, (hostRoot() / "sheet.xls").string(), FileFormat::Excel97);
    struct Case {
        const char16_t* path;
        const char* says;
    };
    const Case cases[] = {
        {u"C:\\truncated.doc", "could not read"},
        {u"C:\\password.doc", "password"},
        {u"C:\\corrupt.doc", "Word could not open C:\\corrupt.doc"},
        {u"C:\\empty.doc", "empty"},
        {u"C:\\sheet.xls", "not a text document"},
        {u"C:\\missing.doc", "no such file"},
        {u"relative\\a.doc", "not on a drive"},
    };
    // The office's process id from before the opens. An unchanged id afterwards shows that no
    // failure restarted the office.
    const int office = office::DocumentService::Instance().OfficePid();
    ASSERT_GT(office, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(win::WideToUtf8(c.path));
        // Every case must throw. If Open returns, the case fails, and a returned document would
        // also break the Count check below.
        try {
            word_.Get("Documents").Call("Open", ole::ByRef(Variant(c.path)));
            ADD_FAILURE() << "opened";
        } catch (const ole::OleException& error) {
            EXPECT_EQ(error.Code(), ole::DISP_E_EXCEPTION);
            EXPECT_NE(win::WideToUtf8(error.Description()).find(c.says), std::string::npos)
                << win::WideToUtf8(error.Description());
        }
        // A failed Open adds no document.
        EXPECT_EQ(word_.Get("Documents").Get("Count"), Variant(0));
    }
    // Refused at once, not after a time limit ended the office.
    EXPECT_EQ(office::DocumentService::Instance().OfficePid(), office);
}

// The shapes of a collection by their type, in order.
std::map<int, std::vector<Variant>> ByType(const Variant& shapes) {
    // Shapes are numbered from 1, and Item is called twice for each shape, once for its Type and
    // once to keep it. Within a type, shapes stay in collection order.
    std::map<int, std::vector<Variant>> found;
    for (int i = 1; i <= shapes.Get("Count").ToInt32(); ++i)
        found[shapes.Item(i).Get("Type").ToInt32()].push_back(shapes.Item(i));
    return found;
}

// Text of a shape's text frame; like a story's text, it ends in \r.
std::u16string FrameText(const Variant& shape) {
    return shape.Get("TextFrame").Get("TextRange").Get("Text").ToString();
}

// The WordArt of shapes whose text is text.
Variant ArtWithText(const std::vector<Variant>& art, std::u16string_view text) {
    // When nothing matches, the failure is recorded and an empty Variant is returned, so the test
    // goes on.
    for (const Variant& shape : art)
        if (shape.Get("TextEffect").Get("Text").ToString() == text) return shape;
    ADD_FAILURE() << "no WordArt holds " << win::WideToUtf8(text);
    return Variant();
}

struct PartsCase {
    const char* extension;
    FileFormat made;
    int saveAs;
    // Whether the office keeps inline WordArt inline, groups and WordArt fonts in
    // the format: its Rich Text filter turns inline shapes into floating ones, drops
    // groups and the fonts of WordArt.
    bool keepsDrawings;
};

class WordPartsRoundTripTest : public WordFilesTest,
                               public ::testing::WithParamInterface<PartsCase> {};

// Each story kind is edited through Word, saved in c.saveAs, and reopened to read the edits back.
// WordArt, inline shapes and groups are touched only where keepsDrawings holds.
TEST_P(WordPartsRoundTripTest, EveryKindOfStoryIsReadChangedAndSaved) {
    const PartsCase& c = GetParam();
    const std::string in = wordfiles::MakeWordFile(drives(), std::string("parts.") + c.extension,
                                                   PartsSource(), c.made);
    Variant document = Open(in);

    // The document's first form field is the one drop-down. Renaming its first entry has to
    // survive the save.
    const Variant entries = document.Get("FormFields").Item(1).Get("DropDown").Get("ListEntries");
    ASSERT_EQ(entries.Get("Count"), Variant(2));
    EXPECT_EQ(entries.Item(1).Get("Name"), Variant(u"Mot"));
    entries.Item(1).Put("Name", u"Một");

    auto shapes = ByType(document.Get("Shapes"));
    // In Shapes, type 15 holds the WordArt and type 17 the text boxes, as the texts checked here
    // show.
    ArtWithText(shapes[15], u"Chu noi").Get("TextEffect").Put("Text", u"Chữ nổi");
    // Exactly one top-level text box: the group's text shape is expected under GroupItems, and
    // HBox under the header's Shapes.
    ASSERT_EQ(shapes[17].size(), 1u);
    EXPECT_EQ(FrameText(shapes[17][0]), u"trong hop\r");
    shapes[17][0].Get("TextFrame").Get("TextRange").Get("Characters").Item(1).Put("Text", u"T");

    // The header's shapes come from the first section's primary header, not from the document's
    // Shapes.
    auto headerShapes =
        ByType(document.Get("Sections").Item(1).Get("Headers").Item(1).Get("Shapes"));
    ASSERT_EQ(headerShapes[17].size(), 1u);
    EXPECT_EQ(FrameText(headerShapes[17][0]), u"hop dau\r");
    headerShapes[17][0]
        .Get("TextFrame")
        .Get("TextRange")
        .Get("Characters")
        .Item(1)
        .Put("Text", u"H");
    if (c.keepsDrawings) {
        ArtWithText(headerShapes[15], u"chu dau").Get("TextEffect").Put("Text", u"Chữ đầu");
        EXPECT_EQ(ArtWithText(shapes[15], u"Chữ nổi").Get("TextEffect").Get("FontName"),
                  Variant(u".VnTime"));
        // The as-char WordArt is reached through the main Range's InlineShapes, and it must be the
        // only inline shape.
        const Variant inlineShapes = document.Get("Range").Get("InlineShapes");
        ASSERT_EQ(inlineShapes.Get("Count"), Variant(1));
        EXPECT_EQ(inlineShapes.Item(1).Get("Type"), Variant(3));
        const Variant inlineArt = inlineShapes.Item(1).Get("TextEffect");
        EXPECT_EQ(inlineArt.Get("Text"), Variant(u"Chu trong dong"));
        EXPECT_EQ(inlineArt.Get("FontName"), Variant(u".VnTime"));
        inlineArt.Put("Text", u"Chữ trong dòng");
        // Changing the inline WordArt's font has to come back as Times New Roman, while the
        // floating WordArt keeps .VnTime.
        inlineArt.Put("FontName", u"Times New Roman");

        ASSERT_EQ(shapes[6].size(), 1u);
        // Type 6 holds the one group; its members are sorted by type the same way as the top-level
        // shapes.
        auto members = ByType(shapes[6][0].Get("GroupItems"));
        ASSERT_EQ(members[17].size(), 1u);
        ASSERT_EQ(members[15].size(), 1u);
        EXPECT_EQ(FrameText(members[17][0]), u"trong nhom\r");
        members[17][0]
            .Get("TextFrame")
            .Get("TextRange")
            .Get("Characters")
            .Item(1)
            .Put("Text", u"T");
        members[15][0].Get("TextEffect").Put("Text", u"Nghệ thuật nhóm");
    }
    const std::string out = std::string("C:\\out.") + c.extension;
    document.Call("SaveAs", win::Utf8ToWide(out), c.saveAs);
    document.Call("Close");

    // The reopened file is checked for every edit made before the save.
    document = Open(out);
    const Variant savedEntries =
        document.Get("FormFields").Item(1).Get("DropDown").Get("ListEntries");
    EXPECT_EQ(savedEntries.Item(1).Get("Name"), Variant(u"Một"));
    EXPECT_EQ(savedEntries.Item(2).Get("Name"), Variant(u"Hai"));
    shapes = ByType(document.Get("Shapes"));
    // Called only for its check: a missing "Chữ nổi" records a failure.
    ArtWithText(shapes[15], u"Chữ nổi");
    ASSERT_EQ(shapes[17].size(), 1u);
    EXPECT_EQ(FrameText(shapes[17][0]), u"Trong hop\r");
    headerShapes = ByType(document.Get("Sections").Item(1).Get("Headers").Item(1).Get("Shapes"));
    ASSERT_EQ(headerShapes[17].size(), 1u);
    EXPECT_EQ(FrameText(headerShapes[17][0]), u"Hop dau\r");
    if (c.keepsDrawings) {
        ArtWithText(headerShapes[15], u"Chữ đầu");
        EXPECT_EQ(ArtWithText(shapes[15], u"Chữ nổi").Get("TextEffect").Get("FontName"),
                  Variant(u".VnTime"));
        const Variant art = document.Get("Range").Get("InlineShapes").Item(1).Get("TextEffect");
        EXPECT_EQ(art.Get("Text"), Variant(u"Chữ trong dòng"));
        EXPECT_EQ(art.Get("FontName"), Variant(u"Times New Roman"));
        ASSERT_EQ(shapes[6].size(), 1u);
        auto members = ByType(shapes[6][0].Get("GroupItems"));
        ASSERT_EQ(members[17].size(), 1u);
        ASSERT_EQ(members[15].size(), 1u);
        EXPECT_EQ(FrameText(members[17][0]), u"Trong nhom\r");
        EXPECT_EQ(members[15][0].Get("TextEffect").Get("Text"), Variant(u"Nghệ thuật nhóm"));
    }
}

// Rich Text runs with keepsDrawings false, so the drawing edits and checks are skipped for it.
INSTANTIATE_TEST_SUITE_P(Formats, WordPartsRoundTripTest,
                         ::testing::Values(PartsCase{"doc", FileFormat::Word97, 0, true},
                                           PartsCase{"rtf", FileFormat::RichText, 6, false}),
                         [](const auto& info) { return std::string(info.param.extension); });

}  // namespace

namespace {

// An open document keeps its file from being deleted. SaveAs moves that hold to the new file, a
// refused SaveAs changes nothing, and Close or ending Word releases the file.
TEST_F(WordFilesTest, AnOpenDocumentHoldsItsFileAndSaveAsMovesTheHold) {
    const std::string in =
        wordfiles::MakeWordFile(drives(), "held.doc", Source(), FileFormat::Word97);
    Variant document = Open(in);
    EXPECT_FALSE(win::DeleteFile(in)) << "the open document's file is held";

    // After the save, the hold is on saved.doc and no longer on in.
    document.Call("SaveAs", u"C:\\saved.doc", 0);
    EXPECT_FALSE(win::DeleteFile("C:\\saved.doc"));
    EXPECT_TRUE(win::DeleteFile(in)) << "the file it was is let go of";
    // Saving over its own file is allowed.
    document.Call("SaveAs", u"C:\\saved.doc", 0);

    // A read-only target or one another program holds is refused, and left as it was.
    writeFile("C:\\readonly.doc", "old");
    // A read-only file and a file another holder keeps from being written: SaveAs must fail on
    // each and leave "old" in place.
    ASSERT_TRUE(win::SetFileAttributes("C:\\readonly.doc", win::FILE_ATTRIBUTE_READONLY));
    writeFile("C:\\other.doc", "old");
    const win::DenyWriteLock other("C:\\other.doc");
    ASSERT_TRUE(other.held());
    for (const char16_t* target : {u"C:\\readonly.doc", u"C:\\other.doc"}) {
        EXPECT_EQ(ole::ErrorOf([&] { document.Call("SaveAs", target, 0); }), ole::DISP_E_EXCEPTION);
        EXPECT_EQ(readFile(win::WideToUtf8(target)), "old");
    }
    // The failed SaveAs calls left the document on its last good file.
    EXPECT_EQ(document.Get("FullName"), Variant(u"C:\\saved.doc"));

    document.Call("Close");
    EXPECT_TRUE(win::DeleteFile("C:\\saved.doc")) << "closing lets go";

    // Ending Word lets go of the files of the documents it had open.
    Open(wordfiles::MakeWordFile(drives(), "killed.doc", Source(), FileFormat::Word97));
    EXPECT_FALSE(win::DeleteFile("C:\\killed.doc"));
    // Killing every process with Word's executable name has to release killed.doc without a Close.
    for (const win::ProcessId pid : tavilo_test::OwnProcessesNamed(office::word::kWordExeName))
        win::TerminateProcess(pid, 0);
    EXPECT_TRUE(win::DeleteFile("C:\\killed.doc"));
}

// The desktop's viewer as a visible Word starts it, with a stand-in xdg-open first on
// the PATH that writes down the file it was given.
TEST_F(WordFilesTest, AVisibleWordHandsItsFileToTheDesktopViewer) {
    const std::filesystem::path bin = hostRoot() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path record = hostRoot() / "shown.txt";
    servicetest::WriteFile((bin / "xdg-open").string(),
                           "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + ".tmp'\nmv '" +
                               record.string() + ".tmp' '" + record.string() + "'\n");
    // owner_all gives the script execute permission, which the PATH lookup needs.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    // bin goes first on PATH only while Open starts the viewer, and the old PATH is put back right
    // after.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    // A name with non-ASCII letters and a space, to check that the host path passes to the viewer
    // whole.
    const std::string in =
        wordfiles::MakeWordFile(drives(), "Văn bản.doc", Source(), FileFormat::Word97);
    // Visible is set before Open; the viewer is started on Open only for a visible Word.
    word_.Put("Visible", true);
    Open(in);
    setenv("PATH", path.c_str(), 1);
    // The viewer runs on its own; wait for what it wrote.
    for (int i = 0; i < 3000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(record.string()), host(in).string());
}

}  // namespace

namespace {

// Run by the test below in a child process: keeps a Word with an open document in a
// static until the program ends, as the converter keeps its engine's Word.
TEST(WordFilesChild, DISABLED_KeepWordOpenUntilExit) {
    // Disabled, so it runs only when the lifetime test below starts it. drives ends with the test
    // body, while kept, a static, lasts until the process's static destruction at exit.
    win::testing::ScopedTempDrives drives;
    const std::string in =
        wordfiles::MakeWordFile(drives, "kept.doc", Source(), FileFormat::Word97);
    office::word::RegisterWordServer();
    static ole::Variant kept = ole::CreateOleObject(office::word::kWordProgId);
    kept.Get("Documents").Call("Open", win::Utf8ToWide(in));
    // The office pid goes to stdout and is flushed at once, so the parent reads it through the
    // pipe whatever happens at exit.
    std::printf("office %d\n", office::DocumentService::Instance().OfficePid());
    std::fflush(stdout);
}

// Runs this same test binary through /proc/<pid>/exe with only the disabled child test selected.
// exec makes the child replace the shell, so pclose reports the child's own status.
TEST(WordFilesLifetimeTest, AWordKeptOpenUntilTheProgramEndsEndsCleanly) {
    const std::string command = "exec /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests "
                                "--gtest_filter=WordFilesChild.DISABLED_KeepWordOpenUntilExit 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, child)) output += line;
    EXPECT_EQ(pclose(child), 0) << output;
    int office = 0;
    const auto at = output.find("office ");
    ASSERT_NE(at, std::string::npos) << output;
    // 7 is the length of "office ", so atoi starts at the pid.
    office = std::atoi(output.c_str() + at + 7);
    ASSERT_GT(office, 0);
    // kill with signal 0 only checks that the process exists. The loop waits up to 500 × 10 ms, 5
    // seconds, for the office to end.
    for (int i = 0; i < 500 && kill(office, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(kill(office, 0), 0) << "the office ended with the program";
}

}  // namespace

namespace {

// Two sections: the first with its own first-page and even-page headers, the second
// with a header of its own.
std::string SectionsSource() {
    // P2 names the master page Second, so "hai" starts the second section with that page's header.
    const std::string body = R"(<text:p>mot</text:p><text:p text:style-name="P2">hai</text:p>)";
    const std::string styles =
        R"(<style:style style:name="P2" style:family="paragraph" style:master-page-name="Second"/>)";
    // The first master page sets a header, a left (even-page) header, a first-page header and a
    // footer.
    const std::string first = R"(<style:header><text:p>dau le</text:p></style:header>)"
                              R"(<style:header-left><text:p>dau chan</text:p></style:header-left>)"
                              R"(<style:header-first><text:p>dau mot</text:p></style:header-first>)"
                              R"(<style:footer><text:p>chan trang</text:p></style:footer>)";
    std::string source = servicetest::FlatText(body, styles, first);
    // Second reuses page layout pm1 and has only a header, which Word reads as the second
    // section's own header.
    source.insert(
        source.find("</office:master-styles>"),
        R"(<style:master-page style:name="Second" style:page-layout-name="pm1"><style:header><text:p>dau hai</text:p></style:header></style:master-page>)");
    return source;
}

// The cases fix Word's header index for each page kind: 1 is the odd-page header "dau le", 2 the
// first-page header, 3 the even-page header.
TEST_F(WordFilesTest, HeadersOfEverySectionAndPage) {
    const std::string in =
        wordfiles::MakeWordFile(drives(), "sections.doc", SectionsSource(), FileFormat::Word97);
    Variant document = Open(in);
    const Variant sections = document.Get("Sections");
    ASSERT_EQ(sections.Get("Count"), Variant(2));
    struct Case {
        int section, index;
        const char16_t* text;
    };
    const Case cases[] = {
        {1, 1, u"dau le\r"}, {1, 2, u"dau mot\r"}, {1, 3, u"dau chan\r"}, {2, 1, u"dau hai\r"}};
    for (const Case& c : cases) {
        const Variant header = sections.Item(c.section).Get("Headers").Item(c.index);
        EXPECT_EQ(header.Get("Exists"), Variant(true)) << c.section << c.index;
        EXPECT_EQ(header.Get("Range").Get("Text"), Variant(c.text)) << c.section << c.index;
        // Each header's first letter becomes Đ. The check after reopening builds its expected text
        // by replacing the first character the same way.
        header.Get("Range").Get("Characters").Item(1).Put("Text", u"Đ");
    }
    document.Call("SaveAs", u"C:\\out.doc", 0);
    document.Call("Close");

    document = Open("C:\\out.doc");
    for (const Case& c : cases) {
        std::u16string text = c.text;
        text[0] = u'Đ';
        EXPECT_EQ(document.Get("Sections")
                      .Item(c.section)
                      .Get("Headers")
                      .Item(c.index)
                      .Get("Range")
                      .Get("Text"),
                  Variant(text))
            << c.section << c.index;
    }
}

}  // namespace

namespace {

// Rich Text as Word writes it: a drop-down form field and a WordArt shape, both in a
// legacy font.
const char kWordRichText[] =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 .VnTime;}}\f0 Chon )"
    R"({\field{\*\fldinst {\f1 FORMDROPDOWN {\*\formfield{\fftype2\ffres25\fftypetxt0\ffhaslistbox\ffname Dropdown1{\*\ffl Mot}{\*\ffl Hai}}}}}{\fldrslt }} xong\par )"
    R"({\shp{\*\shpinst\shpleft0\shptop0\shpright3000\shpbottom1000\shpwr3{\sp{\sn shapeType}{\sv 136}})"
    R"({\sp{\sn gtextUNICODE}{\sv Chu nghe}}{\sp{\sn gtextFont}{\sv .VnTime}}{\sp{\sn fGtext}{\sv 1}}}}Sau\par})";

// A Rich Text file as Word writes it, opened straight from the drive. The field takes .VnTime from
// the \f1 inside its instruction. The edits change one list entry, the field's font, and the
// WordArt's text and font.
TEST_F(WordFilesTest, FormFieldAndWordArtOfWordsOwnRichText) {
    writeFile("C:\\word.rtf", kWordRichText);
    Variant document = Open("C:\\word.rtf");
    const Variant field = document.Get("FormFields").Item(1);
    // 83 is the drop-down's field type, the same value the field tables of a drop-down's begin
    // mark carry.
    EXPECT_EQ(field.Get("Type"), Variant(83));
    EXPECT_EQ(field.Get("Range").Get("Font").Get("Name"), Variant(u".VnTime"));
    field.Get("DropDown").Get("ListEntries").Item(2).Put("Name", u"Hai mươi");
    field.Get("Range").Get("Font").Put("Name", u"Times New Roman");
    const Variant art = document.Get("Shapes").Item(1);
    ASSERT_EQ(art.Get("Type"), Variant(15));
    EXPECT_EQ(art.Get("TextEffect").Get("Text"), Variant(u"Chu nghe"));
    EXPECT_EQ(art.Get("TextEffect").Get("FontName"), Variant(u".VnTime"));
    art.Get("TextEffect").Put("Text", u"Chữ nghệ");
    art.Get("TextEffect").Put("FontName", u"Arial");
    // With no format, SaveAs keeps the format the document was opened in, so out.rtf must start
    // with "{\rtf".
    document.Call("SaveAs", u"C:\\out.rtf");  // as opened: Rich Text
    document.Call("Close");

    EXPECT_EQ(readFile("C:\\out.rtf").rfind("{\\rtf", 0), 0u);
    document = Open("C:\\out.rtf");
    const Variant saved = document.Get("FormFields").Item(1);
    // The first entry was not edited and must come back unchanged next to the edited second one.
    EXPECT_EQ(saved.Get("DropDown").Get("ListEntries").Item(1).Get("Name"), Variant(u"Mot"));
    EXPECT_EQ(saved.Get("DropDown").Get("ListEntries").Item(2).Get("Name"), Variant(u"Hai mươi"));
    EXPECT_EQ(saved.Get("Range").Get("Font").Get("Name"), Variant(u"Times New Roman"));
    const Variant effect = document.Get("Shapes").Item(1).Get("TextEffect");
    EXPECT_EQ(effect.Get("Text"), Variant(u"Chữ nghệ"));
    EXPECT_EQ(effect.Get("FontName"), Variant(u"Arial"));
}

}  // namespace

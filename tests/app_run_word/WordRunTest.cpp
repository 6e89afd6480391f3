// Whole runs over real Word and Rich Text files made by the test in four legacy code
// tables: the Word engine converts them through the stand-in Word and the document
// service, and LibreOffice reads the results back. The expected text of TCVN3 and
// VISCII sources comes from glibc's iconv.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../IconvText.h"
#include "RunTestSupport.h"
#include "ServiceTestSupport.h"
#include "WordFilesSupport.h"
#include "app/Run.h"
#include "conversion/VarConst.h"
#include "office/service/DocumentService.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using testing::FakeRunHost;
using testing::SentMessage;

// The text of bytes in a charset glibc knows, as UTF-16.
std::u16string Iconv(const std::string& bytes, const char* charset) {
    return tavilo_test::IconvToUtf16(bytes, charset);
}

// Precomposed text in another table of the system (a legacy table, or the composite
// form): each letter the Unicode table lists gets the other table's code for it.
std::u16string InTable(const std::u16string& text, CodeKind kind) {
    const CodeTable& unicode = CodeTableOfKind(kKindUnicodePrecomposed);
    const CodeTable& table = CodeTableOfKind(kind);
    std::u16string result;
    for (const char16_t unit : text) {
        const auto at = std::find(unicode.begin(), unicode.end(), unit);
        if (at == unicode.end()) {
            result += unit;
            continue;
        }
        const std::uint32_t code = table[at - unicode.begin()];
        EXPECT_NE(code, 0u) << "no code for " << win::WideToUtf8(std::u16string(1, unit));
        result += CodeToWideText(HighUnit(code), LowUnit(code));
    }
    return result;
}

// The words of the fixture's stories.
struct Words {
    std::u16string main, cell1, cell2, header, footer, box;
};

const Words kVietnamese = {u"Vi\u1EC7t Nam ",      u"B\u1EA3ng",       u"Ng\u01B0\u1EDDi",
                           u"\u0110\u1EA7u trang", u"Cu\u1ED1i trang", u"H\u1ED9p ch\u1EEF"};

Words Map(const Words& words, const std::function<std::u16string(const std::u16string&)>& f) {
    return {f(words.main),   f(words.cell1),  f(words.cell2),
            f(words.header), f(words.footer), f(words.box)};
}

struct Source {
    const char* file;  // its name, without extension
    const char* font;
    Words legacy;    // the stories' text as the file holds it
    Words expected;  // precomposed
};

std::u16string Units(const std::string& bytes) {
    return win::AnsiToWide(bytes);
}

std::vector<Source> Sources() {
    // TCVN3 and VISCII bytes as such; iconv says what they read.
    const std::vector<std::string> tcvn3 = {"Vi\xd6t Nam ",    "B\xb6ng",       "Ng\xad\xeai",
                                            "\xa7\xc7u trang", "Cu\xe8i trang", "H\xe9p ch\xf7"};
    const std::vector<std::string> viscii = {"Vi\xaet Nam ",    "B\xe4ng",       "Ng\xdf\xb6i",
                                             "\xd0\xa5u trang", "Cu\xafi trang", "H\xb5p ch\xe6"};
    const auto words = [](const std::vector<std::string>& b, auto f) {
        return Words{f(b[0]), f(b[1]), f(b[2]), f(b[3]), f(b[4]), f(b[5])};
    };
    return {
        {"tcvn3", ".VnTime", words(tcvn3, Units),
         words(tcvn3, [](const std::string& b) { return Iconv(b, "TCVN5712-1"); })},
        {"viscii", "VISCII Times", words(viscii, Units),
         words(viscii, [](const std::string& b) { return Iconv(b, "VISCII"); })},
        {"vni", "VNI-Times", Map(kVietnamese, [](const auto& w) { return InTable(w, kKindVni); }),
         kVietnamese},
        {"vps", "VPS Times", Map(kVietnamese, [](const auto& w) { return InTable(w, kKindVps); }),
         kVietnamese},
    };
}

std::string Xml(const std::u16string& text) {
    std::string xml;
    for (const char c : win::WideToUtf8(text)) {
        if (c == '<')
            xml += "&lt;";
        else if (c == '&')
            xml += "&amp;";
        else if (c == '>')
            xml += "&gt;";
        else
            xml += c;
    }
    return xml;
}

std::u16string Repeat(const std::u16string& text, int times) {
    std::u16string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// A flat text document with every story in the source's font: the main text (repeated),
// a table of two cells, a text box, a header and a footer.
std::string FlatSource(const Source& source, int repeat) {
    const std::string style =
        R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-family=")" +
        std::string(source.font) + R"(" fo:font-size="12pt"/></style:style>)";
    const auto p = [](const std::u16string& text) {
        return R"(<text:p text:style-name="P1">)" + Xml(text) + "</text:p>";
    };
    const Words& w = source.legacy;
    const std::string body =
        p(Repeat(w.main, repeat)) +
        R"(<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell>)" +
        p(w.cell1) + "</table:table-cell><table:table-cell>" + p(w.cell2) +
        "</table:table-cell></table:table-row></table:table>" +
        R"(<text:p text:style-name="P1"><draw:frame draw:name="Box" text:anchor-type="paragraph" svg:width="6cm" svg:height="2cm"><draw:text-box>)" +
        p(w.box) + "</draw:text-box></draw:frame></text:p>";
    const std::string master = "<style:header>" + p(w.header) + "</style:header><style:footer>" +
                               p(w.footer) + "</style:footer>";
    return servicetest::FlatText(body, style, master);
}

class WordRunTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        office::word::RegisterWordServer();
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
        TempFolder = win::TempFolder();  // as the wizard sets it at its start
    }
    void TearDown() override {
        ole::UnregisterServer(office::word::kWordProgId);
        TempDriveTest::TearDown();
    }

    // Converts the files in one run, each table read from its font; every file must
    // come out converted.
    void ConvertEach(const std::vector<std::string>& paths) {
        testing::SelectFiles(run, paths);
        run.sourceKind = kKindNone;
        RunConversion(run);
        ASSERT_EQ(run.fileResults.size(), paths.size());
        for (const SentMessage& result : run.fileResults) EXPECT_EQ(result.lParam, 0);
    }

    // The Word file the office makes of a Rich Text file.
    void SaveAsWordFile(const std::string& rtfPath, const std::string& docPath) {
        office::DocumentService::Instance()
            .Load(host(rtfPath).string(), office::Family::Text)
            .Save({}, host(docPath).string(), office::FileFormat::Word97);
    }

    // Each file's main text, as LibreOffice reads it, begins with words.
    void ExpectMainTextsBeginWith(const std::vector<std::string>& paths,
                                  const std::u16string& words);

    testing::OfficeProcessTurn turn;
    FakeRunHost run;
};

std::u16string TextOf(const office::Story& story) {
    std::u16string text;
    for (const office::Run& run : story.runs) text += run.text;
    return text;
}

// 8-bit text repeated as Rich Text writes it: every byte above 0x7F as an \'hh escape.
std::string RtfEscaped(const std::string& bytes, int times = 1) {
    std::string rtf;
    for (int i = 0; i < times; ++i)
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\'%02x", byte);
            rtf += byte < 0x80 ? std::string(1, c) : std::string(escaped);
        }
    return rtf;
}

// The main text of a file as LibreOffice reads it.
std::u16string MainTextOf(const std::string& hostPath) {
    office::OfficeDocument document =
        office::DocumentService::Instance().Load(hostPath, office::Family::Text);
    std::u16string main;
    for (const office::Story& story : document.Loaded().stories)
        if (story.kind == office::StoryKind::MainText) main += TextOf(story);
    return main;
}

void WordRunTest::ExpectMainTextsBeginWith(const std::vector<std::string>& paths,
                                           const std::u16string& words) {
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::u16string main = MainTextOf(host(path).string());
        EXPECT_EQ(main.substr(0, words.size()), words) << win::WideToUtf8(main);
    }
}

TEST_F(WordRunTest, RealFilesOfFourTablesConvertForBothTargetsAndBothModes) {
    const std::vector<Source> sources = Sources();
    struct Mode {
        CodeKind target;
        int repeat;  // 1: every story in character mode; 20: the main text by Find/Replace
    };
    for (const Mode mode : {Mode{kKindUnicodePrecomposed, 1}, Mode{kKindUnicodeComposite, 20}}) {
        SCOPED_TRACE("target " + std::to_string(mode.target) + " repeat " +
                     std::to_string(mode.repeat));
        std::vector<std::string> selected;
        std::map<std::string, std::string> originals;  // bytes by Windows path
        for (const Source& source : sources) {
            for (const auto& [extension, format] :
                 {std::pair{".doc", office::FileFormat::Word97},
                  std::pair{".rtf", office::FileFormat::RichText}}) {
                const std::string name = std::string(source.file) + extension;
                wordfiles::MakeWordFile(drives(), name, FlatSource(source, mode.repeat), format);
                const std::string path = "C:\\docs\\" + name;
                writeFile(path, readFile("C:\\" + name));
                originals[path] = readFile(path);
                selected.push_back("c:\\docs\\" + name);
            }
        }
        testing::SelectFiles(run, selected);
        run.sourceKind = kKindNone;  // each text's table from its font
        run.targetKind = mode.target;
        run.fileResults.clear();

        RunConversion(run);

        EXPECT_EQ(run.fileResults.size(), selected.size());
        for (const SentMessage& result : run.fileResults) EXPECT_EQ(result.lParam, 0);
        std::vector<std::string> hostPaths;
        for (const auto& [path, bytes] : originals) {
            hostPaths.push_back(host(path).string());
            // The backup holds the original byte for byte.
            const std::string backup = "C:\\NON_UNICODE_BACKUP\\" + path.substr(3);
            EXPECT_EQ(readFile(backup), bytes) << backup;
        }
        const std::map<std::string, std::string> exported =
            wordfiles::Exported(hostPaths, "txt:Text (encoded):UTF8");
        const auto form = [&](const std::u16string& text) {
            return mode.target == kKindUnicodeComposite ? InTable(text, kKindUnicodeComposite)
                                                        : text;
        };
        for (const Source& source : sources) {
            for (const char* extension : {".doc", ".rtf"}) {
                const std::string name = std::string(source.file) + extension;
                SCOPED_TRACE(name);
                // LibreOffice reads the converted file back, story by story.
                office::OfficeDocument converted = office::DocumentService::Instance().Load(
                    host(std::string("C:\\docs\\") + name).string(), office::Family::Text);
                const Words& w = source.expected;
                std::vector<std::u16string> stories;
                for (const office::Story& story : converted.Loaded().stories) {
                    stories.push_back(TextOf(story));
                    for (const office::Run& piece : story.runs) {
                        if (piece.kind == office::RunKind::Text && !piece.text.empty()) {
                            EXPECT_EQ(piece.format.font, u"Times New Roman")
                                << win::WideToUtf8(piece.text);
                        }
                    }
                }
                const auto has = [&](const std::u16string& text) {
                    for (const std::u16string& story : stories)
                        if (story.find(form(text)) != std::u16string::npos) return true;
                    return false;
                };
                for (const std::u16string* text :
                     {&w.cell1, &w.cell2, &w.header, &w.footer, &w.box})
                    EXPECT_TRUE(has(*text)) << win::WideToUtf8(form(*text));
                EXPECT_TRUE(has(Repeat(w.main, mode.repeat)));
                // And LibreOffice's own text export shows the main text.
                const std::string text = exported.at(name);
                EXPECT_NE(text.find(win::WideToUtf8(form(Repeat(w.main, mode.repeat)))),
                          std::string::npos)
                    << text;
            }
        }
    }
}

// With the default options the engine first saves a repair copy, and storing lays the
// document out: a run of text that goes over a page end is cut in two there, so the
// converted file must be saved against the document as it is after the copy.
TEST_F(WordRunTest, ADocumentOfSeveralPagesConvertsAfterItsRepairCopy) {
    ASSERT_EQ(run.options[optRepairOnOpen], 1);
    const Source source = Sources().front();  // TCVN3
    const std::string style =
        R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-family=")" +
        std::string(source.font) + R"(" fo:font-size="12pt"/></style:style>)";
    std::string body;  // paragraphs too long to end where a page does
    for (int i = 0; i < 12; ++i)
        body += R"(<text:p><text:span text:style-name="T1">)" +
                Xml(Repeat(source.legacy.main, 80)) + "</text:span></text:p>";
    wordfiles::MakeWordFile(drives(), "long.doc", servicetest::FlatText(body, style),
                            office::FileFormat::Word97);
    writeFile("C:\\docs\\long.doc", readFile("C:\\long.doc"));
    testing::SelectFiles(run, {"c:\\docs\\long.doc"});
    run.sourceKind = kKindNone;
    run.targetKind = kKindUnicodePrecomposed;

    RunConversion(run);

    ASSERT_EQ(run.fileResults.size(), 1u);
    EXPECT_EQ(run.fileResults.front().lParam, 0);
    office::OfficeDocument converted = office::DocumentService::Instance().Load(
        host("C:\\docs\\long.doc").string(), office::Family::Text);
    std::u16string main;
    for (const office::Story& story : converted.Loaded().stories)
        if (story.kind == office::StoryKind::MainText) main += TextOf(story);
    EXPECT_EQ(main.find(source.legacy.main), std::u16string::npos);
    EXPECT_NE(main.find(Repeat(source.expected.main, 80)), std::u16string::npos);
}

TEST_F(WordRunTest, AFailureAtAnyStepOfTheEngineGivesAnErrorAndTheOriginalBack) {
    struct Case {
        const char* name;
        const char* className;
        const char* member;
        bool converted;        // the run's result for the file
        bool keptWithOption5;  // the engine's result stays at the file's place with [5]
    };
    const Case cases[] = {
        {"open", "Documents", "Open", false, false},
        {"repair save", "Document", "SaveAs", false, false},  // the first SaveAs
        {"form fields", "Document", "FormFields", false, true},
        {"headers and footers", "Document", "Sections", false, true},
        {"shapes", "Document", "Shapes", false, true},
        {"main text", "Document", "Range", false, true},
        {"undo list", "Document", "UndoClear", false, true},
        {"save", "Document", "SaveAs", false, false},  // the second SaveAs
        // Closing comes after the save: the document is converted.
        {"close", "Document", "Close", true, true},
    };
    const Source source = Sources().front();
    wordfiles::MakeWordFile(drives(), "made.doc", FlatSource(source, 1),
                            office::FileFormat::Word97);
    const std::string original = readFile("C:\\made.doc");
    ChosenFolder = "C:\\docs\\";
    for (const Case& c : cases) {
        for (const std::uint8_t option5 : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (option5 ? " with [5]" : ""));
            writeFile("C:\\docs\\a.doc", original);
            writeFile("C:\\docs\\other.doc", "not touched");
            testing::SelectFiles(run, {"c:\\docs\\a.doc"});
            run.fileResults.clear();
            run.options[optSaveComplexFiles] = option5;
            ole::Faults().Add({.className = c.className,
                               .member = c.member,
                               .nth = std::string(c.name) == "save" ? 2 : 1});

            RunConversion(run);
            ole::Faults().Clear();

            EXPECT_EQ(run.fileResults, (std::vector<SentMessage>{{0, c.converted ? 0 : 1}}));
            const std::string result = readFile("C:\\docs\\a.doc");
            if (c.converted || (option5 && c.keptWithOption5)) {
                EXPECT_NE(result, original);  // the engine's document
            } else {
                EXPECT_EQ(result, original);
            }
            EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\docs\\a.doc"), original);
            EXPECT_EQ(readFile("C:\\docs\\other.doc"), "not touched");
            EXPECT_EQ(win::FileExists("C:\\Error\\NON_UNICODE_BACKUP\\docs\\a.doc"), !c.converted);
            const std::vector<std::string> log =
                testing::SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log"));
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), c.converted ? "Converted" : "Error");
            (void)win::DeleteFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\a.doc");
        }
    }
}

// The words of every kind of story but the main text's.
const std::u16string kEntry1 = u"M\u1ED9t", kEntry2 = u"Hai m\u01B0\u01A1i",
                     kInlineArt = u"Ch\u1EEF trong d\u00F2ng", kFloatingArt = u"Ch\u1EEF n\u1ED5i",
                     kBox = u"Trong h\u1ED9p", kGroupText = u"Trong nh\u00F3m",
                     kGroupArt = u"Ngh\u1EC7 thu\u1EADt nh\u00F3m",
                     kHeaderBox = u"H\u1ED9p \u0111\u1EA7u";

// A drop-down form field, inline and floating WordArt, a text box, a group of a text
// shape and WordArt, and a text box in the header; every text in font, written by
// legacy().
std::string PartsSource(const std::string& font,
                        const std::function<std::u16string(const std::u16string&)>& legacy) {
    const auto x = [&](const std::u16string& text) { return Xml(legacy(text)); };
    const std::string styles =
        R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-family=")" +
        font +
        R"(" fo:font-size="12pt"/></style:style><style:style style:name="T1" style:family="text"><style:text-properties fo:font-family=")" +
        font +
        R"(" fo:font-size="12pt"/></style:style><style:style style:name="gr1" style:family="graphic"><style:text-properties fo:font-family=")" +
        font + R"("/></style:style>)";
    const auto art = [&](const std::string& name, const std::string& anchor,
                         const std::u16string& text) {
        return R"(<draw:custom-shape draw:style-name="gr1" draw:name=")" + name + "\" " + anchor +
               R"( svg:width="6cm" svg:height="2cm"><text:p text:style-name="P1">)" + x(text) +
               R"(</text:p><draw:enhanced-geometry draw:type="fontwork-plain-text" draw:text-path="true" draw:text-path-mode="shape" draw:text-path-scale="shape"/></draw:custom-shape>)";
    };
    const std::string body =
        R"(<text:p text:style-name="P1">)" + x(u"Vi\u1EC7t Nam ") +
        R"(<text:span text:style-name="T1"><field:fieldmark xmlns:field="urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN" text:name="Chon"><field:param field:name="Dropdown_ListEntry" field:value=")" +
        x(kEntry1) + R"("/><field:param field:name="Dropdown_ListEntry" field:value=")" +
        x(kEntry2) + R"("/></field:fieldmark></text:span></text:p>)" +
        R"(<text:p text:style-name="P1">)" +
        art("ArtIn", R"(text:anchor-type="as-char")", kInlineArt) + "</text:p>" +
        R"(<text:p text:style-name="P1">)" +
        art("ArtFloat", R"(text:anchor-type="paragraph" svg:x="1cm" svg:y="3cm")", kFloatingArt) +
        R"(</text:p><text:p text:style-name="P1"><draw:frame draw:name="Box" text:anchor-type="paragraph" svg:x="1cm" svg:y="6cm" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p text:style-name="P1">)" +
        x(kBox) +
        R"(</text:p></draw:text-box></draw:frame></text:p><text:p text:style-name="P1"><draw:g text:anchor-type="paragraph" draw:name="Nhom"><draw:custom-shape draw:style-name="gr1" draw:name="R1" svg:x="1cm" svg:y="9cm" svg:width="4cm" svg:height="2cm"><text:p text:style-name="P1">)" +
        x(kGroupText) +
        R"(</text:p><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)" +
        art("A2", R"(svg:x="6cm" svg:y="9cm")", kGroupArt) + "</draw:g></text:p>";
    const std::string master =
        R"(<style:header><text:p text:style-name="P1"><draw:frame draw:name="HBox" text:anchor-type="paragraph" svg:width="4cm" svg:height="1cm"><draw:text-box><text:p text:style-name="P1">)" +
        x(kHeaderBox) + "</text:p></draw:text-box></draw:frame></text:p></style:header>";
    // The document's default font is the legacy one too, so that the form field has it.
    std::string source = servicetest::FlatText(body, styles, master);
    source.insert(
        source.find("<office:automatic-styles>"),
        R"(<office:styles><style:default-style style:family="paragraph"><style:text-properties fo:font-family=")" +
            font + R"("/></style:default-style></office:styles>)");
    return source;
}

TEST_F(WordRunTest, EveryKindOfStoryOfARealFileConverts) {
    struct Table {
        const char* file;
        const char* font;
        std::function<std::u16string(const std::u16string&)> legacy;
    };
    const Table tables[] = {
        {"tcvn3", ".VnTime",
         [](const std::u16string& w) {
             return Units(tavilo_test::IconvFromUtf16(w, "TCVN5712-1"));
         }},
        {"vni", "VNI-Times", [](const std::u16string& w) { return InTable(w, kKindVni); }},
    };
    std::vector<std::string> selected;
    for (const Table& table : tables) {
        for (const auto& [extension, format] : {std::pair{".doc", office::FileFormat::Word97},
                                                std::pair{".rtf", office::FileFormat::RichText}}) {
            const std::string name = std::string(table.file) + extension;
            wordfiles::MakeWordFile(drives(), name, PartsSource(table.font, table.legacy), format);
            writeFile("C:\\docs\\" + name, readFile("C:\\" + name));
            selected.push_back("c:\\docs\\" + name);
        }
    }
    run.options[optIgnoreWordArt] = 0;

    ConvertEach(selected);

    for (const std::string& path : selected) {
        SCOPED_TRACE(path);
        office::OfficeDocument converted =
            office::DocumentService::Instance().Load(host(path).string(), office::Family::Text);
        std::u16string all;
        bool drawings = false;
        for (const office::Story& story : converted.Loaded().stories) {
            all += TextOf(story) + u"|";
            drawings = drawings || story.kind == office::StoryKind::WordArt;
            // A drop-down's entries read in the font of the field's place in the text.
            for (const office::Run& piece : story.runs) {
                if (piece.kind == office::RunKind::Text && !piece.text.empty()) {
                    EXPECT_EQ(piece.format.font, u"Times New Roman") << win::WideToUtf8(piece.text);
                }
            }
        }
        // Rich Text keeps no drawings: its WordArt and groups are gone when it is made.
        std::vector<std::u16string> expected = {u"Vi\u1EC7t Nam ", kEntry1, kEntry2, kBox,
                                                kHeaderBox};
        if (path.ends_with(".doc")) {
            EXPECT_TRUE(drawings);
            expected.insert(expected.end(), {kInlineArt, kFloatingArt, kGroupText, kGroupArt});
        }
        for (const std::u16string& text : expected)
            EXPECT_NE(all.find(text), std::u16string::npos)
                << win::WideToUtf8(text) << " in " << win::WideToUtf8(all);
    }
}

// Legacy text as the Word of its time wrote it: 8-bit text read in the Western code page,
// so VISCII's capitals 0x80 to 0x9F are letters such as U+20AC there, and the bytes that
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are read as the office reads
// them. A Rich Text file of such bytes, and the Word file the office makes of it, convert
// in both modes; iconv says what the bytes read in VISCII.
TEST_F(WordRunTest, LegacyBytesReadInTheWesternCodePageConvert) {
    const std::u16string words =
        u"\u0110\u1EA0I H\u1ECCC QU\u1ED0C GIA VI\u1EC6T NAM \u1EAET \u1ED2N \u1EC4NH \u0168NG ";
    const std::string bytes = tavilo_test::IconvFromUtf16(words, "VISCII");
    ASSERT_EQ(Iconv(bytes, "VISCII"), words);
    std::vector<std::string> selected;
    for (const auto& [name, repeat] : {std::pair{"short", 1}, std::pair{"long", 5}}) {
        std::string rtf =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 "
            "VISCII Times;}}\\f0\\fs24 " +
            RtfEscaped(bytes, repeat) + "\\par}";
        const std::string rtfPath = std::string("C:\\docs\\") + name + ".rtf";
        writeFile(rtfPath, rtf);
        SaveAsWordFile(rtfPath, std::string("C:\\docs\\") + name + ".doc");
        selected.push_back(rtfPath);
        selected.push_back(std::string("C:\\docs\\") + name + ".doc");
    }
    ConvertEach(selected);

    ExpectMainTextsBeginWith(selected, words);
}

// Files whose host names are no UTF-8 ("Báo cáo" in TCVN3, as old archives leave names)
// reach the stand-in Word and the office under their own names: a Rich Text file and
// the Word file the office makes of it convert.
TEST_F(WordRunTest, FilesWithEightBitNamesConvert) {
    const std::u16string words = u"Vi\u1EC7t Nam ";
    const std::string bytes = tavilo_test::IconvFromUtf16(words, "TCVN5712-1");
    const std::string rtf = "C:\\docs\\B\xB8o c\xB8o.rtf", doc = "C:\\docs\\B\xB8o c\xB8o.doc";
    writeFile(rtf, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 .VnTime;}}\\f0\\fs24 " +
                       RtfEscaped(bytes) + "\\par}");
    SaveAsWordFile(rtf, doc);

    ConvertEach({rtf, doc});

    ExpectMainTextsBeginWith({rtf, doc}, words);
}

// Rich Text as older word processors wrote it, with the legacy font declared in the
// Vietnamese character set (\fcharset163), or declared in none in a file of the
// Vietnamese code page (\ansicpg1258): the office reads fourteen of the font's bytes as
// that code page's letters and marks (0xD5 as U+01A0, 0xEC as U+0301 ...), not as the
// Western letters of the same bytes. Short and long texts (both modes of the engine) in
// TCVN3 and VNI must still convert letter for letter; iconv says what the TCVN3 bytes
// read.
TEST_F(WordRunTest, RichTextWithAVietnameseCharsetConverts) {
    const std::u16string words =
        u"V\u1EC1 mi\u1EC1n qu\u00EA c\u00F3 ti\u1EBFng chim h\u00F3t, b\u00E9 \u00FD t\u1EE9 "
        u"nh\u00ECn m\u0169i thuy\u1EC1n, \u00EDt m\u00E8, ch\u1ECB \u0111\u1EE1 l\u0169 tr\u1EBB "
        u"v\u1EEBa k\u1ECBp n\u0103m t\u1EF5 ";
    struct Font {
        const char* file;
        const char* name;
        const char* charset;  // of its entry in the font table
        std::string bytes;
    };
    const std::string tcvn3 = tavilo_test::IconvFromUtf16(words, "TCVN5712-1");
    ASSERT_EQ(Iconv(tcvn3, "TCVN5712-1"), words);
    const Font fonts[] = {
        {"tcvn3", ".VnTime", "\\fcharset163", tcvn3},
        {"tcvn3_codepage", ".VnTime", "", tcvn3},
        {"vni", "VNI-Times", "\\fcharset163", win::WideToAnsi(InTable(words, kKindVni))}};
    // Bytes the Vietnamese code page reads otherwise than the Western one.
    const std::string differing = "\xC3\xCC\xD0\xD2\xD5\xDD\xDE\xE3\xEC\xF0\xF2\xF5\xFD\xFE";
    std::vector<std::string> selected;
    for (const Font& font : fonts) {
        ASSERT_NE(font.bytes.find_first_of(differing), std::string::npos) << font.file;
        for (const auto& [mode, repeat] : {std::pair{"short", 1}, std::pair{"long", 5}}) {
            std::string rtf =
                "{\\rtf1\\ansi\\ansicpg1258\\deff0{\\fonttbl{\\f0\\froman\\fcharset163 Times New "
                "Roman;}{\\f1\\fnil" +
                std::string(font.charset) + " " + font.name + ";}}\\pard\\plain\\f1\\fs24 " +
                RtfEscaped(font.bytes, repeat) + "\\par}";
            const std::string path = std::string("C:\\docs\\") + font.file + "_" + mode + ".rtf";
            writeFile(path, rtf);
            selected.push_back(path);
        }
    }

    ConvertEach(selected);

    ExpectMainTextsBeginWith(selected, words);
}

// Blank lines of a legacy document are paragraphs without text in the legacy font: their
// marks end in the Unicode font like every character around them, or text typed there
// later would come out in the legacy font. Short and long documents (both modes), Word
// and Rich Text; LibreOffice reads the fonts back.
TEST_F(WordRunTest, BlankLinesEndInTheUnicodeFont) {
    const std::string line = tavilo_test::IconvFromUtf16(kVietnamese.main, "TCVN5712-1");
    std::vector<std::string> selected;
    for (const auto& [mode, repeat] : {std::pair{"short", 1}, std::pair{"long", 20}}) {
        const std::string rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 .VnTime;}}"
            "\\pard\\plain\\f1 " +
            RtfEscaped(line, repeat) + "\\par\\pard\\plain\\f1\\par\\pard\\plain\\f1 " +
            RtfEscaped(line) + "\\par\\pard\\plain\\f1\\par\\pard\\plain\\f1 " + RtfEscaped(line) +
            "\\par}";
        const std::string name = std::string("C:\\docs\\") + mode;
        writeFile(name + ".rtf", rtf);
        SaveAsWordFile(name + ".rtf", name + ".doc");
        selected.push_back(name + ".rtf");
        selected.push_back(name + ".doc");
    }

    ConvertEach(selected);

    for (const std::string& path : selected) {
        SCOPED_TRACE(path);
        office::OfficeDocument converted =
            office::DocumentService::Instance().Load(host(path).string(), office::Family::Text);
        int blank = 0;
        for (const office::Story& story : converted.Loaded().stories) {
            if (story.kind != office::StoryKind::MainText) continue;
            for (const office::Run& piece : story.runs) {
                if (piece.kind != office::RunKind::Text) continue;
                blank += piece.text.empty();
                EXPECT_NE(piece.format.font, u".VnTime") << win::WideToUtf8(piece.text);
            }
        }
        EXPECT_GE(blank, 2);  // Rich Text may end in one more
    }
}

}  // namespace
}  // namespace tavilo

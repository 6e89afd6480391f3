#include <gtest/gtest.h>

#include <vector>

#include "EngineTestState.h"
#include "engines/UHEngine.h"
#include "win/Files.h"
#include "win/Messages.h"

namespace tavilo {
namespace {

using Lines = std::vector<std::string>;

// The page as written: every line must end with CR LF.
Lines SplitCrLf(const std::string& page) {
    Lines lines;
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t end = page.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF: " << page.substr(start);
            lines.push_back(page.substr(start));
            break;
        }
        lines.push_back(page.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class HtmlEngineTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        useSourceKind(kKindNone);  // tables from the font names
    }

    // Converts a page placed in the backup tree; the lines of its target.
    Lines convert(const std::string& bytes, const std::string& name = "page.htm") {
        const std::string path = backupFile(name, bytes);
        EXPECT_TRUE(ConvertHtmlFile(path)) << name;
        EXPECT_NE(FileConverted, 0);
        return SplitCrLf(readFile("C:\\" + name));
    }
};

TEST_F(HtmlEngineTest, OldTcvn3PageWithUpperCaseTags) {
    const Lines expected = {
        "<HTML>",
        "<HEAD>",
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">",
        "<META NAME=\"Generator\" CONTENT=\"Microsoft Word 97\">",
        "<TITLE>",
        "B\xB8o c\xB8o",  // outside every font element: left alone
        "</TITLE>",
        "</HEAD>",
        "<BODY LINK=\"#0000ff\">",
        "<P ALIGN=\"CENTER\">",
        "<B>",
        "<FONT FACE=\"Times New Roman\" SIZE=4>",
        // An upper-case font: capitals, with the basic entities in lower case.
        "C&#7896;NG H&#210;A &amp; &COPY;",
        "</FONT>",
        "</B>",
        "</P>",
        "<P>",
        "<FONT FACE=\"Times New Roman\">",
        "Vi&#7879;t Nam &amp; th&#7871; gi&#7899;i",
        "</FONT>",
        "<FONT FACE=\"Arial\">",
        " (VN)",
        "</FONT>",
        "</P>",
        "<P>",
        "<FONT FACE=\"Arial\" SIZE=2>",
        "Arial ",
        "<FONT FACE=\"Times New Roman\">",
        "&#273;&#7841;i",
        "</FONT>",
        " text",
        "</FONT>",
        "</P>",
        "</BODY>",
        "</HTML>",
    };
    EXPECT_EQ(convert(testing::ReadTestData("pages/word97_tcvn3.htm")), expected);
}

TEST_F(HtmlEngineTest, Utf8PageWithStyleBlockAndClassRules) {
    const Lines expected = {
        "\xEF\xBB\xBF",
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">",
        "<head>",
        "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
        "<style>",
        "<!--",
        "/* Font Definitions */",
        "@font-face",
        "{font-family:\"Times New Roman\";",
        "panose-1:2 11 114 0 0 0 0 0 0 0;}",
        "p.MsoNormal, li.MsoNormal",
        "{margin:0in;",
        "font-size:14.0pt;",
        "font-family:\"Times New Roman\";}",
        "h1",
        "{font-family:\"Times New Roman\";}",
        "span.Ghi",
        "{font-family:Arial;}",
        "-->",
        "</style>",
        "</head>",
        "<body lang=EN-US>",
        "<h1>",
        "CỘNG HÒA",  // by the element rule of h1, an upper-case font
        "</h1>",
        "<p class=MsoNormal>",
        "Việt Nam ",  // by the class rule
        "<span class=Ghi>",
        "Arial",
        "</span>",
        "</p>",
        "<p class=MsoNormal>",
        "<span style='font-family:\"Times New Roman\"'>",
        "đại học",
        "</span>",
        "</p>",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(convert(testing::ReadTestData("pages/word2000_utf8.htm")), expected);
}

TEST_F(HtmlEngineTest, HandWrittenVniPage) {
    const Lines expected = {
        "<html>",
        "<head>",
        "<title>",
        "Trang VNI",
        "</title>",
        "</head>",
        "<body>",
        // The list keeps its second font; the new name needs quotes.
        "<font face=\"Times New Roman,Arial\" size=3>",
        "Vi&#7879;t Nam",
        "</font>",
        // The title is no font name.
        "<p style=\"font-family: Times New Roman; color: red\" title=\"VNI-Times\">",
        "H&#224; N&#7897;i",
        "</p>",
        "<a href=\"VNI-Times.htm\">",
        "<font face=\"Times New Roman\">",
        "Ti&#7871;ng Vi&#7879;t",
        "</font>",
        "</a>",
        "<font face=\"Times New Roman\">",
        "&#272;&#244;ng",
        "</font>",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(convert(testing::ReadTestData("pages/handmade_vni.htm")), expected);
}

TEST_F(HtmlEngineTest, ScriptsAndCommentsStayIntact) {
    const Lines expected = {
        "<html>",
        "<head>",
        "<script language=\"JavaScript\">",
        "<!--",
        "function hi() { if (a<b && c>d) { document.write(\"<font face=.VnTime>x</font>\"); } }",
        "//-->",
        "</script>",
        "<style type=\"text/css\">",
        "<!--",
        ".vn { font-family: Times New Roman }",
        "td {",
        "font-family: Times New Roman;",
        "}",
        "-->",
        "</style>",
        "</head>",
        "<body>",
        "<p>",
        "Text",
        "<script>",
        "var s = \"<b>\";",
        "</script>",
        "<span class=\"vn\">",
        "Vi&#7879;t",
        "</span>",
        "</p>",
        "<script type=\"text/x-template\">",
        "<font face=\".VnTime\">\xB8</font>",  // script text: no tag, no font
        "</script>",
        "<table>",
        "<tr>",
        "<td>",
        "C&#7896;NG",  // the td rule names an upper-case font
        "</td>",
        "</tr>",
        "</table>",
        "<!-- ",
        "<font face=\"Times New Roman\">",
        "&#225;",
        "</font>",
        " -->",
        "</body>",
        "</html>",
    };
    EXPECT_EQ(convert(testing::ReadTestData("pages/scripts_tcvn3.htm")), expected);
}

TEST_F(HtmlEngineTest, Utf8PageWithoutMarkStaysUtf8) {
    const Lines expected = {
        "<html>",   "<head>",  "<meta charset=\"utf-8\">",
        "</head>",  "<body>",  "<font face=\"Times New Roman\">",
        "Việt Nam", "</font>", "<b>",
        "été",      "</b>",    "</body>",
        "</html>",
    };
    EXPECT_EQ(convert(testing::ReadTestData("pages/unmarked_utf8.htm")), expected);
}

// Converting from a Unicode form: a style line without a font family makes
// no font class, so it cannot hide the rule that names one.
TEST_F(HtmlEngineTest, StyleLinesWithoutFontFamilyMakeNoClass) {
    useSourceKind(kKindUnicodePrecomposed);
    TargetKind = kKindUnicodeComposite;
    SelectTargetTable(TargetKind);
    const Lines expected = {
        "<style>",
        ".x { font-family: Times New Roman }",
        ".x { color: red }",
        "</style>",
        "<p class=x>",
        "a\xCC\x81",
        "</p>",
    };
    EXPECT_EQ(convert("<style>\n.x { font-family: Arial }\n.x { color: red }\n</style>\n"
                      "<p class=x>\xC3\xA1</p>"),
              expected);
}

TEST_F(HtmlEngineTest, Utf16PageIsCopiedByteForByte) {
    const std::string page = testing::ReadTestData("pages/utf16.htm");
    ASSERT_TRUE(ConvertHtmlFile(backupFile("u.htm", page)));
    EXPECT_EQ(readFile("C:\\u.htm"), page);
}

// The page in UTF-16 of either byte order, with or without its mark: splitting
// it into lines would put 8-bit line ends between the halves of its units.
TEST_F(HtmlEngineTest, Utf16PagesOfEveryByteOrderAreCopiedByteForByte) {
    const std::u16string text =
        u"<html>\r\n<p><font face=\".VnTime\">Ti\u1EBFng Vi\u1EC7t</font></p>\r\n";
    const auto encode = [&text](bool bigEndian, const char* mark) {
        std::string bytes = mark;
        for (char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string page;
    } cases[] = {
        {"big-endian with mark", encode(true, "\xFE\xFF")},
        {"big-endian without mark", encode(true, "")},
        {"little-endian without mark", encode(false, "")},
        // An empty page saved as UTF-16: too short for DetectFileEncoding.
        {"little-endian mark alone", "\xFF\xFE"},
        {"big-endian mark alone", "\xFE\xFF"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ConvertHtmlFile(backupFile("u.htm", c.page))) << c.name;
        EXPECT_EQ(readFile("C:\\u.htm"), c.page) << c.name;
    }
}

struct PageCase {
    const char* name;
    std::vector<ConversionOption> set, cleared;
    std::string page;
    Lines expected;
};

const PageCase kPageCases[] = {
    {"SkipFontFacesKeepsTextButReplacesFace",
     {optIgnoreFontFace},
     {},
     "<font face=\".VnTime\">Vi\xD6t</font>",
     {"<font face=\"Times New Roman\">", "Vi\xD6t", "</font>"}},
    // The font element is skipped, so the enclosing style element converts.
    {"SkipFontFacesLeavesTextToAnEnclosingStyle",
     {optIgnoreFontFace},
     {},
     "<span style=\"font-family:.VnTime\"><font face=\".VnTime\">\xB8</font></span>",
     {"<span style=\"font-family:Times New Roman\">", "<font face=\"Times New Roman\">", "&#225;",
      "</font>", "</span>"}},
    {"SkipStylesKeepsTextButReplacesFamily",
     {optIgnoreStyle},
     {},
     "<span style=\"font-family:.VnTime\">Vi\xD6t</span>",
     {"<span style=\"font-family:Times New Roman\">", "Vi\xD6t", "</span>"}},
    {"LatinEntitiesStayByDefault",
     {},
     {},
     "<font face=\"VNI-Times\">Vie&auml;t</font>",
     {"<font face=\"Times New Roman\">", "Vie&auml;t", "</font>"}},
    {"LatinEntitiesTurnBackIntoTcvn3",
     {},
     {optNoIsoLatin1},
     "<font face=\".VnTime\">Vi&Ouml;t &nbsp;&copy;</font>",
     {"<font face=\"Times New Roman\">", "Vi&#7879;t &nbsp;&#226;", "</font>"}},
    // The tone byte of a pair entry counts too.
    {"LatinEntitiesTurnBackIntoVniPairs",
     {},
     {optNoIsoLatin1},
     "<font face=\"VNI-Times\">Vie&auml;t</font>",
     {"<font face=\"Times New Roman\">", "Vi&#7879;t", "</font>"}},
    // On a UTF-8 page the entity becomes the UTF-8 form of its character.
    {"LatinEntitiesOnUtf8Page",
     {},
     {optNoIsoLatin1},
     "<font face=\".VnTime\">Vi&Ouml;t \xC3\xB8</font>",
     {"<font face=\"Times New Roman\">", "Việt ứ", "</font>"}},
    {"BrokenTagIsJoined",
     {},
     {},
     "<font\nface=\".VnTime\"\nsize=3>Vi\xD6t</font>",
     {"<font face=\"Times New Roman\" size=3>", "Vi&#7879;t", "</font>"}},
    {"TagBrokenOverTooManyLinesStaysText",
     {},
     {},
     "<font\na\nb\nc\nd\nface=\".VnTime\">Vi\xD6t</font>\n<p>",
     {"<font", "a", "b", "c", "d", "face=\".VnTime\">", "Vi\xD6t", "</font>", "<p>"}},
    // The font name is whole: a longer name and other attributes keep theirs.
    {"OnlyWholeFontNamesAreReplaced",
     {},
     {},
     "<font face=\".VnTime\" title=\".VnTime\"><font face=\".VnTimeH\">x</font></font>",
     {"<font face=\"Times New Roman\" title=\".VnTime\">", "<font face=\"Times New Roman\">", "X",
      "</font>", "</font>"}},
    // An inner element in a font of no legacy table keeps its text as it is.
    {"NonLegacyInnerFontProtectsItsText",
     {},
     {},
     "<font face=.VnTime>\xB8<font face=Arial>\xB8</font>\xB8</font>",
     {"<font face=\"Times New Roman\">", "&#225;", "<font face=Arial>", "\xB8", "</font>", "&#225;",
      "</font>"}},
    // Of two rules for one class the lower one counts; an element with a class
    // attribute is looked up by its class only, not by its name.
    {"FontClassLookup",
     {},
     {},
     "<style>\n.vn { font-family: VNI-Times }\n.vn { font-family: .VnTime }\n"
     "td { font-family: .VnTime }\n</style>\n"
     "<span class=vn>\xB8</span><td class=other>\xB8</td><td>\xB8</td>",
     {"<style>", ".vn { font-family: Times New Roman }", ".vn { font-family: Times New Roman }",
      "td { font-family: Times New Roman }", "</style>", "<span class=vn>", "&#225;", "</span>",
      "<td class=other>", "\xB8", "</td>", "<td>", "&#225;", "</td>"}},
    // A line that is no UTF-8 on a UTF-8 page is converted as 8-bit text.
    {"EightBitLineOnUtf8Page",
     {},
     {},
     "\xEF\xBB\xBF<font face=.VnTime>Vi\xD6t</font>",
     {"\xEF\xBB\xBF", "<font face=\"Times New Roman\">", "Vi&#7879;t", "</font>"}},
    // The first name of a quoted list is the font: an upper-case one here.
    {"QuotedFontListTakesItsFirstName",
     {},
     {},
     "<font face=\".VnTimeH, Arial\">c\xE9ng</font>",
     {"<font face=\"Times New Roman, Arial\">", "C&#7896;NG", "</font>"}},
    // As a word processor writes a font name of one word: the element's text
    // and its font change together.
    {"UnquotedFamilyAtTheEndOfASingleQuotedStyle",
     {},
     {},
     "<td style='font-family:VNI-Times'>a\xF9</td>",
     {"<td style='font-family:Times New Roman'>", "&#225;", "</td>"}},
    // Code is no text of the page: an enclosing legacy element, here one of an
    // upper-case font, leaves script and style sheet as written.
    {"ScriptAndStyleInsideALegacyElementStayAsWritten",
     {},
     {},
     "<font face=\".VnTimeH\">\xB8<script>\nvar s = \"\xB8\";\n</script>"
     "<style type=text/css>\n.vn { color: red }\n</style><styled>\xB8</styled></font>",
     {"<font face=\"Times New Roman\">", "&#193;", "<script>", "var s = \"\xB8\";", "</script>",
      "<style type=text/css>", ".vn { color: red }", "</style>", "<styled>", "&#193;", "</styled>",
      "</font>"}},
    // A blank may stand before the ">" of a closing tag, and joining a closing
    // tag broken over lines puts one there: the element still ends at it.
    {"ClosingTagWithABlankBeforeItsEnd",
     {},
     {},
     "<FONT FACE=.VnTime>\xB8</FONT ><font face=.VnTime>\xB8</font\n><p>",
     {"<FONT FACE=\"Times New Roman\">", "&#225;", "</FONT >", "<font face=\"Times New Roman\">",
      "&#225;", "</font >", "<p>"}},
    // A font element left open in a table cell or a body ends with it, as a
    // browser ends it; one left open in a paragraph goes on to its "</font>".
    {"FontLeftOpenEndsWithItsCellOrBody",
     {},
     {},
     "<body><table><tr><td><font face=.VnTime><b>\xB8</td><td>\xB8</td></tr></table>"
     "<p><font face=.VnTime>\xB8</p><p>\xB8</p></font>"
     "<font face=.VnTime>\xB8<font face=Arial>\xB8</body>",
     {"<body>",
      "<table>",
      "<tr>",
      "<td>",
      "<font face=\"Times New Roman\">",
      "<b>",
      "&#225;",
      "</td>",
      "<td>",
      "\xB8",
      "</td>",
      "</tr>",
      "</table>",
      "<p>",
      "<font face=\"Times New Roman\">",
      "&#225;",
      "</p>",
      "<p>",
      "&#225;",
      "</p>",
      "</font>",
      "<font face=\"Times New Roman\">",
      "&#225;",
      "<font face=Arial>",
      "\xB8",
      "</body>"}},
    // The start of the next cell or row ends a cell left open, and its fonts;
    // a table inside the cell keeps its own cells to itself.
    {"FontInACellLeftOpenEndsAtTheNextCell",
     {},
     {},
     "<table><tr><td><font face=.VnTimeH>\xB8<td>text<tr><td><font face=.VnTime>\xB8"
     "<table><tr><td>\xB8</table>\xB8<th>\xB8</table>",
     {"<table>", "<tr>",
      "<td>",    "<font face=\"Times New Roman\">",
      "&#193;",  "<td>",
      "text",    "<tr>",
      "<td>",    "<font face=\"Times New Roman\">",
      "&#225;",  "<table>",
      "<tr>",    "<td>",
      "&#225;",  "</table>",
      "&#225;",  "<th>",
      "\xB8",    "</table>"}},
    // A font tag in a comment opens no element: the text after the comment is
    // in no legacy font, whatever ends the body.
    {"FontLeftOpenInACommentEndsNothing",
     {},
     {},
     "<body><!-- <font face=.VnTime>\nold --><td>\xB8</td>\xB8</body>",
     {"<body>", "<!-- ", "<font face=\"Times New Roman\">", "old -->", "<td>", "\xB8", "</td>",
      "\xB8", "</body>"}},
    {"LineBreakInCapitalsIsNoVoidTag",
     {},
     {},
     "<font face=\".VnTime\">\xB8<BR>\xB8</font>",
     {"<font face=\"Times New Roman\">", "&#225;", "<BR>", "&#225;", "</font>"}},
    // A closing tag that closes nothing changes nothing; a font left open with
    // nothing to end it goes on to the end of the page, as a browser shows it.
    {"UnmatchedClosingTagChangesNothing",
     {},
     {},
     "</font><font face=\".VnTime\">\xB8",
     {"</font>", "<font face=\"Times New Roman\">", "&#225;"}},
    {"FontLeftOpenInAFragmentEndsWithThePage",
     {},
     {},
     "<p><font face=VNI-Times>a\xF9<p>a\xF9<font face=Arial>\xB8",
     {"<p>", "<font face=\"Times New Roman\">", "&#225;", "<p>", "&#225;", "<font face=Arial>",
      "\xB8"}},
    // The text before the tag is split; the tag's lines belong to the script.
    {"ScriptTagBrokenOverLines",
     {},
     {},
     "<p>Hi<script\ntype=\"x\">var a;</script>",
     {"<p>", "Hi", "<script", "type=\"x\">var a;", "</script>"}},
    // A blank may stand before the ">" of "</script" too: the script ends there,
    // and the page after it is split and converted.
    {"ScriptEndTagWithABlankBeforeItsEnd",
     {},
     {},
     "<script>var a = 1;</SCRIPT >\n<p><font face=\".VnTime\">\xB8</font></p>",
     {"<script>", "var a = 1;", "</SCRIPT >", "<p>", "<font face=\"Times New Roman\">", "&#225;",
      "</font>", "</p>"}},
    {"EmptyPage", {}, {}, "", {}},
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class HtmlPageCaseTest : public HtmlEngineTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HtmlPageCaseTest, ConvertsPage) {
    const PageCase& c = GetParam();
    for (ConversionOption option : c.set) ConvertOptions[option] = 1;
    for (ConversionOption option : c.cleared) ConvertOptions[option] = 0;
    EXPECT_EQ(convert(c.page), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, HtmlPageCaseTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HtmlEngineTest, ReportsTheFourStages) {
    std::vector<win::LPARAM> stages;
    ProgressWindow = win::RegisterWindow([&](unsigned msg, win::WPARAM w, win::LPARAM l) {
        if (msg == WM_CONVERT_PROGRESS && w == 0) stages.push_back(l);
        return win::LRESULT{0};
    });
    convert("<p>x</p>");
    win::UnregisterWindow(ProgressWindow);
    EXPECT_EQ(stages, (std::vector<win::LPARAM>{1, 2, 3, 4}));
}

TEST_F(HtmlEngineTest, MissingPageWritesNothing) {
    EXPECT_FALSE(ConvertHtmlFile(std::string(testing::kBackupRoot) + "none.htm"));
    EXPECT_EQ(FileConverted, 0);
    EXPECT_FALSE(win::FileExists("C:\\none.htm"));
}

// A page another program holds locked cannot be read: it fails, nothing is
// written, and CurrentPath still names the page before it.
TEST_F(HtmlEngineTest, LockedPageFailsAndIsNotTheCurrentPage) {
    const std::string path = backupFile("p.htm", "<font face=\".VnTime\">\xB8</font>");
    CurrentPath = std::string(testing::kBackupRoot) + "before.htm";
    const win::DenyAllLock lock(path);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(ConvertHtmlFile(path));
    EXPECT_EQ(FileConverted, 0);
    EXPECT_EQ(CurrentPath, std::string(testing::kBackupRoot) + "before.htm");
    EXPECT_FALSE(win::FileExists("C:\\p.htm"));
}

// An error once the page is read leaves nothing behind and fails the page.
TEST_F(HtmlEngineTest, ErrorBetweenReadingAndSavingWritesNothing) {
    ProgressWindow = win::RegisterWindow([](unsigned, win::WPARAM, win::LPARAM stage) {
        if (stage == 3) throw std::runtime_error("progress failed");
        return win::LRESULT{0};
    });
    const std::string path = backupFile("p.htm", "<font face=\".VnTime\">\xB8</font>");
    EXPECT_FALSE(ConvertHtmlFile(path));
    win::UnregisterWindow(ProgressWindow);
    EXPECT_EQ(FileConverted, 0);
    EXPECT_FALSE(win::FileExists("C:\\p.htm"));
}

TEST_F(HtmlEngineTest, TargetFolderThatCannotBeMadeFails) {
    writeFile("C:\\site", "a file, not a folder");
    EXPECT_FALSE(ConvertHtmlFile(backupFile("site\\p.htm", "<p>x</p>")));
    EXPECT_EQ(readFile("C:\\site"), "a file, not a folder");
}

struct AttributeCase {
    const char* line;
    const char* name;
    char separator;
    const char* value;
};

TEST(GetAttributeValue, ReadsTheFirstOccurrence) {
    const AttributeCase cases[] = {
        {"<FONT FACE=\".VnTime\" SIZE=3>", "face", '=', ".VnTime"},
        {"<font face='VNI-Times'>", "face", '=', "VNI-Times"},
        {"<font face=.VnTime size=3>", "face", '=', ".VnTime"},
        // A tab ends an unquoted value as a blank does: HTML separates
        // attributes with either.
        {"<font face=.VnTime\tsize=3>", "face", '=', ".VnTime"},
        {"<font face=VNI-Times,Arial>", "face", '=', "VNI-Times"},
        {"<font face=\"VNI-Times, Arial\">", "face", '=', "VNI-Times"},
        {"<span style=\"font-family: .VnTime; color:red\">", "font-family", ':', ".VnTime"},
        {"<span style='font-family:\"\\.VnTime\"'>", "font-family", ':', ".VnTime"},
        {"p {font-family:.VnTime}", "font-family", ':', ".VnTime"},
        // An unquoted family ends with the single-quoted attribute around it.
        {"<td style='width:1in;font-family:.VnTime'>", "font-family", ':', ".VnTime"},
        {"<span style=\"mso-font-family:.VnTime\">", "font-family", ':', ""},
        {"<font face>", "face", '=', ""},
        {"<font face=", "face", '=', ""},
        {"<font face=\".VnTime", "face", '=', ".VnTime"},
        {"<font size=3>", "face", '=', ""},
    };
    for (const AttributeCase& c : cases)
        EXPECT_EQ(GetAttributeValue(c.line, c.name, c.separator), c.value) << c.line;
}

// One "</part>" for every comma-separated part without a ".", empty parts too.
TEST(SelectorTags, NameTheClosingTagOfEveryPartWithoutAClass) {
    EXPECT_EQ(SelectorTags("p,h1"), "</p></h1>");
    EXPECT_EQ(SelectorTags(".vn,td"), "</td>");
    EXPECT_EQ(SelectorTags("p.vn,.x"), "");
    EXPECT_EQ(SelectorTags(""), "</>");
    EXPECT_EQ(SelectorTags("p,,h1"), "</p></></h1>");
}

struct SelectorCase {
    Lines block;   // the lines between "<style>" and "</style>"
    int fontLine;  // index in block
    const char* selector;
};

TEST(GetRuleSelector, FindsTheRuleOfAFontLine) {
    const SelectorCase cases[] = {
        {{"p", "{", "font-family:.VnTime;", "}"}, 2, "p"},
        {{"p", "{font-family:.VnTime;}"}, 1, "p"},
        {{"h1 { color: red; }", "td {", "font-family: .VnTime;", "}"}, 2, "td"},
        {{"h1,", "h2 {", "font-family: .VnTime;", "}"}, 2, "h1,h2"},
        // Blank lines are not part of the page the walk sees.
        {{"h1,", "", "h2 {", " ", "font-family: .VnTime;", "}"}, 4, "h1,h2"},
        {{"", "{", "font-family: .VnTime;", "}"}, 2, "<style>"},
        {{"p {", "color:red }", ".vn { font-family: .VnTime }"}, 2, ".vn"},
        {{"font-family: .VnTime;"}, 0, ""},
        {{"{", "font-family: .VnTime;", "}"}, 1, "<style>"},
    };
    for (const SelectorCase& c : cases) {
        HtmlLines.clear();
        HtmlLines.push_back("<style>");
        for (const auto& line : c.block) HtmlLines.push_back(line);
        HtmlLines.push_back("</style>");
        EXPECT_EQ(GetRuleSelector(c.fontLine + 1, 0), c.selector) << c.block[c.fontLine];
    }
    HtmlLines.clear();
}

}  // namespace
}  // namespace tavilo

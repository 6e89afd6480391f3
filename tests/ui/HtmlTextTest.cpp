/*
 * Checks the HTML caption parser and the widgets that render its output. ParseHtmlText splits a
 * caption into HtmlRun values, each a stretch of text with bold, underline and colour. A
 * parameterized suite feeds one table of captions through it and compares the result run by run.
 * HtmlToRichText and HtmlLabel are then checked for what markup reaches Qt and for what gets
 * painted, by counting pixels in grabbed images. FromAnsi and the wide-string helpers get a byte
 * mapping and a round-trip check.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "QtEnvironment.h"
#include "ui/HtmlLabel.h"
#include "ui/HtmlText.h"

using namespace Qt::StringLiterals;

namespace {

using ui::HtmlRun;

// One table row: a name used as the test suffix and by PrintTo, the input caption, and the runs
// expected in order.
struct ParseCase {
    const char* name;
    QString caption;
    std::vector<HtmlRun> runs;
};

// Expected colours for the named and hex font colours in the table; navy is 0,0,128.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);

// Builds an expected run. The default-constructed, invalid QColor stands for "no colour set",
// which the plain runs must match.
HtmlRun R(const QString& text, bool bold = false, bool underline = false, QColor color = {}) {
    return {text, bold, underline, color};
}

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseHtmlText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHtmlText, GivesTheRunsTheUserSees) {
    const ParseCase& c = GetParam();
    const std::vector<HtmlRun> runs = ui::ParseHtmlText(c.caption);
    // ASSERT stops here when the counts differ, so the loop never indexes past the shorter vector.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
        EXPECT_EQ(runs[i].bold, c.runs[i].bold) << "run " << i;
        EXPECT_EQ(runs[i].underline, c.runs[i].underline) << "run " << i;
        EXPECT_EQ(runs[i].color, c.runs[i].color) << "run " << i;
    }
}

// The lambda at the end names each instance after its row. Neighbouring text with the same
// attributes merges into one run, so the face-only inner font yields "abc". Unknown tags vanish
// but their inner text stays, so "link" and "s" join into "links". References that are zero,
// surrogates, too large, unterminated or unknown stay literal text. Each \r, \n and tab becomes a
// blank, so "a\r\nb" gives two spaces.
INSTANTIATE_TEST_SUITE_P(
    Captions, ParseHtmlText,
    ::testing::Values(
        ParseCase{"DecimalReferences", "Ti&#7871;p theo", {R(u"Tiếp theo"_s)}},
        ParseCase{"HexReferences", "Tho&#xE1;t &#X1EA1;", {R(u"Thoát ạ"_s)}},
        ParseCase{"ReferenceAboveBmp", "&#128512;", {R(QString::fromUcs4(U"\U0001F600"))}},
        ParseCase{"NamedEntities", "&lt;b&gt; &amp; &quot;", {R(u"<b> & \""_s)}},
        ParseCase{"BadReferencesStayText",
                  "&#0; &#xD800; &#99999999999; &#12 &#x; &bogus; &",
                  {R(u"&#0; &#xD800; &#99999999999; &#12 &#x; &bogus; &"_s)}},
        ParseCase{"Bold", "<b>Ch&#250; &#253;:</b> xem", {R(u"Chú ý:"_s, true), R(u" xem"_s)}},
        ParseCase{"UpperCaseTagsAndBreak", "a<BR>b<br/>c", {R(u"a\nb\nc"_s)}},
        ParseCase{"Underline", "<u>x</u>y", {R(u"x"_s, false, true), R(u"y"_s)}},
        ParseCase{"FontColours",
                  "<font color=red>r</font><font color=\"#0000FF\">b</font>",
                  {R(u"r"_s, false, false, kRed), R(u"b"_s, false, false, kBlue)}},
        ParseCase{"NestedFontRestoresOuterColour",
                  "<font color='navy'>a<font color=red>b</font>c</font>d",
                  {R(u"a"_s, false, false, kNavy), R(u"b"_s, false, false, kRed),
                   R(u"c"_s, false, false, kNavy), R(u"d"_s)}},
        ParseCase{"FontWithoutColourKeepsPairing",
                  "<font color=red>a<font face=Arial>b</font>c</font>",
                  {R(u"abc"_s, false, false, kRed)}},
        ParseCase{"StrayClosingTagsIgnored", "</b></font></u>x", {R(u"x"_s)}},
        ParseCase{"UnknownTagsDropped",
                  "<img src=x><a href=y>link</a><script>s</script><b2>",
                  {R(u"links"_s)}},
        ParseCase{"LoneAngleBracketsAreText", "a < b > c <5 <", {R(u"a < b > c <5 <"_s)}},
        ParseCase{"UnclosedTagIsText", "a <b", {R(u"a <b"_s)}},
        ParseCase{"SourceLineBreaksAreBlanks", "a\r\nb\tc", {R(u"a  b c"_s)}},
        ParseCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever tags the caption holds, none reaches Qt's rich text. An escaped "&lt;img" in the
// caption must stay escaped rather than becoming a real tag.
TEST(HtmlToRichText, PassesNoMarkupOfTheCaptionToQt) {
    const QString rich = ui::HtmlToRichText(
        "<img src=\"file:///etc/passwd\"><a href=x>&lt;img src=y&gt;</a><style>p{}</style>");
    EXPECT_FALSE(rich.contains("<img")) << rich.toStdString();
    EXPECT_FALSE(rich.contains("<a ")) << rich.toStdString();
    EXPECT_FALSE(rich.contains("<style")) << rich.toStdString();
    EXPECT_TRUE(rich.contains("&lt;img src=y&gt;")) << rich.toStdString();
}

// Qt rich text normally collapses repeated blanks. The label with two blanks must keep both in its
// plain text and measure wider than the one with a single blank.
TEST(HtmlToRichText, KeepsRepeatedBlanksVisible) {
    ui::HtmlLabel single(u"Office  XP"_s);
    ui::HtmlLabel doubled(u"Office XP"_s);
    EXPECT_EQ(single.plainText(), u"Office  XP"_s);
    EXPECT_GT(single.sizeHint().width(), doubled.sizeHint().width());
}

// Each byte maps to the code point of the same value, so 0xAA becomes U+00AA. The second check
// converts to wide and back and expects the same string.
TEST(FromAnsi, MapsEachByteToTheCharacterOfTheSameValue) {
    EXPECT_EQ(ui::FromAnsi("\x54\xAA\x6E"), QString::fromUcs4(U"T\u00AAn"));
    EXPECT_EQ(ui::ToWide(ui::FromWide(u"Kết quả")), u"Kết quả");
}

TEST(HtmlLabel, RendersColourBoldAndUnderline) {
    ui::HtmlLabel plain(u"WWWW"_s);
    ui::HtmlLabel bold(u"<b>WWWW</b>"_s);
    // Bold glyphs are wider, so the same four letters measure wider in bold.
    EXPECT_GT(bold.sizeHint().width(), plain.sizeHint().width());

    ui::HtmlLabel red(u"<font color=red>WWWW</font> WWWW"_s);
    red.resize(red.sizeHint());
    // The label mixes a red run with an uncoloured one; more than 10 near-red pixels must appear,
    // while the plain label shows none.
    EXPECT_GT(ui_test::PixelsNear(red.grab().toImage(), kRed), 10);
    EXPECT_EQ(ui_test::PixelsNear(plain.grab().toImage(), kRed), 0);

    // An underline is a full row of text-coloured pixels under the letters.
    auto longestDarkRow = [](const QImage& image) {
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = image.pixelColor(x, y).lightness() < 100 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    ui::HtmlLabel underlined(u"<u>iiiiiiii</u>"_s);
    ui::HtmlLabel notUnderlined(u"iiiiiiii"_s);
    underlined.resize(underlined.sizeHint());
    notUnderlined.resize(notUnderlined.sizeHint());
    EXPECT_GT(longestDarkRow(underlined.grab().toImage()),
              2 * longestDarkRow(notUnderlined.grab().toImage()));
}

// The marks under Vietnamese letters stay readable: the underline runs below
// the dot of "ụ" and "ậ", so "mục" does not read as "muc".
TEST(HtmlLabel, UnderlineRunsBelowTheMarksUnderLetters) {
    // Covers small and large pixel sizes, each unwrapped and wrapped: four layouts in all.
    for (const int pixels : {11, 24})
        for (const bool wrapped : {false, true}) {
            ui::HtmlLabel label(u"<font color=blue><u>m\u1EE5c \u1EADp \u1EE5 \u1EE5</u></font>"_s);
            QFont font = label.font();
            font.setPixelSize(pixels);
            label.setFont(font);
            // Reapplies the same caption after the font change, so the text is laid out again with
            // the new size.
            label.setCaption(label.caption());
            label.setWordWrap(wrapped);
            label.resize(label.sizeHint());
            const QImage image = label.grab().toImage();
            // Rows of the underline hold one long run; rows of letters and marks do not.
            int underlineRow = -1;
            int lowestInk = -1;
            for (int y = 0; y < image.height(); ++y) {
                int ink = 0;
                int run = 0;
                int longest = 0;
                for (int x = 0; x < image.width(); ++x) {
                    const bool dark = image.pixelColor(x, y).lightness() < 180;
                    ink += dark;
                    run = dark ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                if (longest > image.width() / 2)
                    underlineRow = underlineRow < 0 ? y : underlineRow;
                else if (ink > 0)
                    lowestInk = y;
            }
            ASSERT_GE(underlineRow, 0) << pixels << " px, wrapped " << wrapped;
            // The underline must lie below every row of letters and marks, so the dots under ụ and
            // ậ sit above it.
            EXPECT_GT(underlineRow, lowestInk) << pixels << " px, wrapped " << wrapped;
            EXPECT_EQ(label.plainText(), u"m\u1EE5c \u1EADp \u1EE5 \u1EE5"_s);
        }
}

}  // namespace

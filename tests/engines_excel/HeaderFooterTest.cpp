// Header and footer texts of the page setup: the first font code decides how the
// text after it is read; everything else is kept as it is.
#include <gtest/gtest.h>

#include "../IconvText.h"
#include "../engines_text/EngineTestState.h"
#include "conversion/FontList.h"
#include "engines/UEEngine.h"
#include "win/CodePage.h"

namespace tavilo {
namespace {

using testing::EngineTest;

// Legacy text is given as 8-bit codes, each byte the character of the same value.
std::u16string Codes(std::string_view bytes) {
    std::u16string text;
    for (unsigned char c : bytes) text += static_cast<char16_t>(c);
    return text;
}

struct FontCodeCase {
    const char* name;
    std::u16string text;
    std::string fontName;      // empty: no font code found
    std::u16string afterward;  // the text with the name replaced by "%s"
};

void PrintTo(const FontCodeCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderFontCodeTest : public ::testing::TestWithParam<FontCodeCase> {};

TEST_P(HeaderFontCodeTest, FindsTheFirstFontCodeOnly) {
    const FontCodeCase& c = GetParam();
    std::u16string text = c.text;
    EXPECT_EQ(ExtractHeaderFontName(text), c.fontName);
    EXPECT_EQ(text, c.afterward);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFontCodeTest,
    ::testing::Values(
        FontCodeCase{"Code", u"&\"VNI-Times,Bold\"Thu", "VNI-Times", u"&\"%s,Bold\"Thu"},
        FontCodeCase{"TextBeforeAndSecondCode", u"&P &\".VnTime,Italic\"a&\"Arial,Bold\"b",
                     ".VnTime", u"&P &\"%s,Italic\"a&\"Arial,Bold\"b"},
        FontCodeCase{"CommaWithoutQuote", u"VNI-Times, trang 1", "", u"VNI-Times, trang 1"},
        FontCodeCase{"CodeWithoutComma", u"&\"VNI-Times\"Thu", "", u"&\"VNI-Times\"Thu"},
        FontCodeCase{"CommaAfterClosingQuote", u"&\"VNI-Times\"Thu, Sau", "",
                     u"&\"VNI-Times\"Thu, Sau"},
        FontCodeCase{"CommaBeforeTheCode", u"a, &\"VNI-Times,Bold\"b", "",
                     u"a, &\"VNI-Times,Bold\"b"},
        FontCodeCase{"NoClosingQuote", u"&\"VNI-Times,Bold", "", u"&\"VNI-Times,Bold"},
        FontCodeCase{"Empty", u"", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderSplitTest, CutsAfterTheClosingQuoteAndMarksTheBody) {
    std::u16string head = u"x&\"%s,Bold\"Thu &P";
    EXPECT_EQ(SplitHeaderText(head), u"Thu &P");
    EXPECT_EQ(head, u"x&\"%s,Bold\"%s");
}

class HeaderFooterTextTest : public EngineTest {};

TEST_F(HeaderFooterTextTest, ConvertsTheTextAfterALegacyFontCode) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string converted;
    };
    const Case cases[] = {
        // The style stays; the name becomes the Unicode font; the body is read
        // with the code's own table, whatever the run's choice.
        {"Vni", u"&\"VNI-Times,Bold\"" + Codes("Tie\xe1ng Vie\xe4t"),
         u"&\"Times New Roman,Bold\"Tiếng Việt"},
        {"Tcvn3WithPageNumber", u"&L&\".VnTime,Regular\"Vi" + Codes("\xd6") + u"t &P",
         u"&L&\"Times New Roman,Regular\"Việt &P"},
        // Text before the code is not converted; a "%s" of its own is kept.
        {"TextBeforeTheCode", Codes("50%s \xd6") + u"&\".VnTime,Bold\"" + Codes("\xd6"),
         Codes("50%s \xd6") + u"&\"Times New Roman,Bold\"ệ"},
        {"NoFontCode", u"Vi" + Codes("\xd6") + u"t", u"Vi" + Codes("\xd6") + u"t"},
        {"FontNotLegacy", u"&\"Arial,Bold\"Vi" + Codes("\xd6") + u"t",
         u"&\"Arial,Bold\"Vi" + Codes("\xd6") + u"t"},
        {"CommaButNoQuote", u".VnTime, Vi" + Codes("\xd6") + u"t",
         u".VnTime, Vi" + Codes("\xd6") + u"t"},
        // Later codes of the same font were read with its table too: they name the
        // Unicode font as well. Other fonts' codes, and a literal "&&\"", stay.
        {"SameFontAgain",
         u"&\".VnTime,Bold\"&16C" + Codes("\xab") + u"ng ty&8&\".VnTime,Regular\" " +
             Codes("\xa7\xde") + u"a ch" + Codes("\xd8") + u"&\"Arial,Regular\" &&\".VnTime,x\"",
         u"&\"Times New Roman,Bold\"&16Công ty&8&\"Times New Roman,Regular\" Địa chỉ&\"Arial,"
         u"Regular\" &&\".VnTime,x\""},
        // Excel holds the codes 0x80..0x9F as Western letters; TCVN3 has none there, so
        // its dash stays a dash.
        {"VisciiAsExcelHoldsIt",
         u"&\"VISCII Times,Bold\"" + tavilo_test::AsHeldByOffice("VI\x8eT NAM"),
         u"&\"Times New Roman,Bold\"" + tavilo_test::IconvToUtf16("VI\x8eT NAM", "VISCII")},
        {"Tcvn3KeepsItsDash", u"&\".VnTime,Bold\"" + tavilo_test::AsHeldByOffice("Vi\xd6t \x96 &P"),
         u"&\"Times New Roman,Bold\"Việt \u2013 &P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::WideToUtf8(ConvertHeaderFooterText(c.text)), win::WideToUtf8(c.converted));
    }
    // Each legacy font met is registered with the Unicode font that replaces it.
    // (The list keeps its fonts in the order of their tables.)
    ASSERT_EQ(FontCount, 3);
    EXPECT_EQ(FontList[0].Name, "VISCII Times");
    EXPECT_EQ(FontList[1].Name, ".VnTime");
    EXPECT_EQ(FontList[2].Name, "VNI-Times");
    EXPECT_EQ(FontList[2].UnicodeName, "Times New Roman");
}

}  // namespace
}  // namespace tavilo

/*
 * Tests the win layer's text conversions. ANSI here maps each byte to the UTF-16 unit of the same
 * value, and anything above 255 becomes '?'. UTF-8 conversion round-trips valid text and replaces
 * malformed input with U+FFFD. Case folding and comparison change only ASCII letters.
 */
#include <gtest/gtest.h>

#include "win/CodePage.h"

using namespace win;

namespace {

TEST(CodePage, AnsiIsTheIdentityOnTheFirst256Units) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::u16string wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(wide[b], static_cast<char16_t>(b));
    EXPECT_EQ(WideToAnsi(wide), all);
    EXPECT_EQ(WideToAnsi(u"Vi\u1EC7t \u00E0\U0001F600"), "Vi?t \xE0??");
}

TEST(CodePage, Utf8RoundTripsAndMarksBrokenInput) {
    const std::u16string text = u"Việt Nam \U0001F600 \u00FF";
    EXPECT_EQ(WideToUtf8(text), "Vi\xE1\xBB\x87t Nam \xF0\x9F\x98\x80 \xC3\xBF");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    struct Case {
        const char* utf8;
        std::u16string wide;
    };
    const Case broken[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong NUL
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xE1\xBB", u"\uFFFD\uFFFD"},            // cut short
    };
    // Every byte of a rejected sequence becomes its own U+FFFD, so a two-byte form gives two and a
    // three-byte form gives three.
    for (const Case& c : broken) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

TEST(CodePage, CaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(LowerCase("ABC xyz \xC0\xDD"), "abc xyz \xC0\xDD");
    EXPECT_EQ(UpperCase("abc XYZ \xE0\xFD"), "ABC XYZ \xE0\xFD");
    EXPECT_EQ(UpperCase(u"winword.exe \u00E0"), u"WINWORD.EXE \u00E0");
    EXPECT_EQ(LowerCase(u"C:\\DOCS \u00C0"), u"c:\\docs \u00C0");
    EXPECT_TRUE(SameText("C:\\Docs\\A.DOC", "c:\\docs\\a.doc"));
    EXPECT_FALSE(SameText("\xC0", "\xE0"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_LT(CompareText("alpha", "Beta"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    // A shorter string that is a prefix of the other, ignoring case, sorts first.
    EXPECT_LT(CompareText("ab", "ABC"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <QChar>
#include <set>
#include <string>

#include "../conversion/IconvOracle.h"
#include "setup/Convert.h"

namespace {

using setup::TcvnCharToUnicode;
using setup::TcvnToWide;

// The capitals TCVN3 codes; its other capitals carry a tone mark and have no byte.
bool IsCodedCapital(char16_t letter) {
    return std::u16string_view(u"ĂÂÊÔƠƯĐ").find(letter) != std::u16string_view::npos;
}

// The bytes glibc's TCVN5712-1 decodes, on its own, to a small Vietnamese letter or
// to one of the coded capitals: exactly the bytes the installer's table maps.
std::set<int> LetterBytesByIconv() {
    std::set<int> bytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const auto text = tavilo::testing::DecodeWith("TCVN5712-1", std::string(1, char(b)));
        if (!text || text->size() != 1) continue;
        const QChar letter((*text)[0]);
        if (!letter.isLetter() || letter.unicode() < 0xC0) continue;
        if (letter.isLower() || IsCodedCapital(letter.unicode())) bytes.insert(b);
    }
    return bytes;
}

TEST(Convert, MappedBytesAgreeWithIconvAndEveryOtherBytePassesThrough) {
    const std::set<int> letterBytes = LetterBytesByIconv();
    ASSERT_EQ(letterBytes.size(), 74u);
    for (int b = 0; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const char16_t got = TcvnCharToUnicode(static_cast<unsigned char>(b));
        if (letterBytes.count(b)) {
            const auto byIconv = tavilo::testing::DecodeWith("TCVN5712-1", std::string(1, char(b)));
            EXPECT_EQ(std::u16string(1, got), *byIconv);
        } else {
            EXPECT_EQ(got, static_cast<char16_t>(b));
        }
    }
}

TEST(Convert, NoByteGivesACapitalWithAToneMark) {
    struct Case {
        unsigned char byte;
        char16_t letter;
    };
    const Case cases[] = {
        {0xB8, u'á'},
        {0xA7, u'Đ'},
        {0xAE, u'đ'},
        {0xA1, u'Ă'},
        {0xC3, u'\u00C3'},  // Ẫ in other TCVN3 fonts, not in this table: the byte
                            // itself
        {0x41, u'A'},
        {0x00, u'\0'},
    };
    for (const Case& c : cases) EXPECT_EQ(TcvnCharToUnicode(c.byte), c.letter) << int(c.byte);
}

TEST(Convert, StringsConvertByteByByte) {
    EXPECT_EQ(TcvnToWide("\x54\x68\xAB\x6E\x67\x20\x62\xB8\x6F"), u"Thông báo");
    EXPECT_EQ(TcvnToWide(""), u"");
    const std::string withNul("a\0\xAE", 3);
    EXPECT_EQ(TcvnToWide(withNul), std::u16string(u"a\0đ", 3));
}

}  // namespace

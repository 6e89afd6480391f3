// The UTF-8 module under its four policies, from one table of byte strings.
// glibc iconv is the oracle for the Unicode rules: the strict policy must
// accept exactly what iconv accepts and give the same units; the display and
// file-name policies give the same text where iconv accepts it, and a file name
// always comes back byte for byte; the document policy (the converter's reading
// of legacy files) says for itself where it differs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "IconvOracle.h"
#include "win/CodePage.h"
#include "win/Utf8.h"

namespace {

using namespace win::utf8;
using tavilo::testing::DecodeWith;
using tavilo::testing::EncodeWith;

struct Utf8Row {
    const char* name;
    std::string bytes;
    // What the display policy gives where iconv refuses the bytes.
    std::u16string display;
    // What the document policy gives where it differs from iconv: nullopt
    // means refused. Rows without a difference leave documentDiffers false.
    bool documentDiffers = false;
    std::optional<std::u16string> document = std::nullopt;
};

const std::u16string kBad(1, kReplacementCharacter);

const Utf8Row kRows[] = {
    {"Ascii", "Viet Nam", u""},
    {"Latin1", "Vi\xC3\x96t", u""},
    {"Vietnamese", "Vi\xE1\xBB\x87t C\xC3\xB3", u""},
    {"CombiningMark", "Vie\xCC\xA3\xCC\x82t", u""},
    {"SmallestTwoByte", "\xC2\x80", u""},
    {"LargestThreeByte", "\xEF\xBF\xBF", u""},
    {"Signature",
     "\xEF\xBB\xBF"
     "a",
     u""},
    {"FourByteIsAPair", "\xF0\x9F\x98\x80", u""},
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", u""},
    {"OverlongNul", std::string("\xC0\x80", 2), kBad + kBad, true, std::u16string(1, u'\0')},
    {"OverlongBlank", "\xC0\xA0", kBad + kBad, true, u" "},
    {"OverlongThreeByte", "\xE0\x80\xAF", kBad + kBad + kBad, true, u"/"},
    {"StrayContinuationLead", std::string("\x80\x80", 2), kBad + kBad, true,
     std::u16string(1, u'\0')},
    {"EncodedSurrogate", "\xED\xA0\x80", kBad + kBad + kBad, true, u"\xD800"},
    {"AboveLargestCodePoint", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad, true, std::nullopt},
    {"CutShortTwo", "a\xC3", u"a" + kBad, true, std::nullopt},
    {"CutShortThree", "\xE1\xBB", kBad + kBad, true, std::nullopt},
    {"CutShortFour", "\xF0\x9F\x98", kBad + kBad + kBad, true, std::nullopt},
    {"AsciiWhereContinuationBelongs", "\xC3(", kBad + u"(", true, std::nullopt},
    {"LeadByteFF",
     "a\xFF"
     "b",
     u"a" + kBad + u"b", true, std::nullopt},
};

void PrintTo(const Utf8Row& row, std::ostream* os) {
    *os << row.name;
}

class Utf8Table : public ::testing::TestWithParam<Utf8Row> {};

TEST_P(Utf8Table, EachPolicyReadsAsTheRowSays) {
    const Utf8Row& row = GetParam();
    const std::optional<std::u16string> oracle = DecodeWith("UTF-8", row.bytes);

    std::u16string strict;
    EXPECT_EQ(Decode(row.bytes, strict, kStrictUtf8), oracle.has_value());
    EXPECT_EQ(IsValid(row.bytes, kStrictUtf8), oracle.has_value());
    if (oracle) {
        EXPECT_EQ(strict, *oracle);
    }

    EXPECT_EQ(Decode(row.bytes, kDisplayUtf8), oracle ? *oracle : row.display);
    EXPECT_EQ(win::Utf8ToWide(row.bytes), oracle ? *oracle : row.display);

    const std::u16string name = win::PathToWide(row.bytes);
    if (oracle) {
        EXPECT_EQ(name, *oracle);
    }
    EXPECT_EQ(win::WideToPath(name), row.bytes);

    const std::optional<std::u16string> document = row.documentDiffers ? row.document : oracle;
    std::u16string read;
    EXPECT_EQ(Decode(row.bytes, read, kDocumentUtf8), document.has_value());
    if (document) {
        EXPECT_EQ(read, *document);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8Table, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, WritingGivesBackWhatIconvWrites) {
    for (const Utf8Row& row : kRows) {
        const std::optional<std::u16string> oracle = DecodeWith("UTF-8", row.bytes);
        if (!oracle) continue;  // not UTF-8 by the Unicode rules: nothing to write back
        const std::optional<std::string> written = EncodeWith("UTF-8", *oracle);
        ASSERT_TRUE(written) << row.name;
        EXPECT_EQ(*written, row.bytes) << row.name;
        for (const Policy policy : {kStrictUtf8, kDisplayUtf8, kDocumentUtf8, kFileNameUtf8})
            EXPECT_EQ(Encode(*oracle, policy), row.bytes) << row.name;
    }
}

// A lone surrogate has no UTF-8 form: shown, it is U+FFFD; in a document read
// with the lenient policy it is written back as the bytes it came from.
TEST(Utf8, LoneSurrogatesAreReplacedOrKeptByPolicy) {
    const std::u16string lone = std::u16string(1, u'\xD800') + u"x";
    EXPECT_FALSE(EncodeWith("UTF-8", lone).has_value());
    EXPECT_EQ(Encode(lone, kDisplayUtf8), "\xEF\xBF\xBDx");
    EXPECT_EQ(win::WideToUtf8(lone), "\xEF\xBF\xBDx");
    EXPECT_EQ(Encode(lone, kDocumentUtf8), "\xED\xA0\x80x");
    EXPECT_EQ(Decode(Encode(lone, kDocumentUtf8), kDocumentUtf8), lone);
    // A file name carries only bytes 0x80..0xFF that are no UTF-8 as U+DC80..U+DCFF.
    EXPECT_EQ(Encode(lone, kFileNameUtf8), "\xEF\xBF\xBDx");
    EXPECT_EQ(win::WideToPath(u"B\xDCB5o\xDC41"), "B\xB5o\xEF\xBF\xBD");
}

// A TCVN3 name from an old archive ("Báo cáo.doc") is no UTF-8: it reaches
// UTF-16 and comes back as the same bytes, its bad bytes as U+DC00 plus the byte.
TEST(Utf8, AnEightBitFileNameComesBackByteForByte) {
    const std::string name = "C:\\Docs\\B\xB8o c\xB8o.doc";
    ASSERT_FALSE(IsValid(name, kStrictUtf8));
    const std::u16string wide = win::PathToWide(name);
    EXPECT_EQ(wide, u"C:\\Docs\\B\xDCB8o c\xDCB8o.doc");
    EXPECT_EQ(win::WideToPath(wide), name);
    EXPECT_EQ(win::WideToUtf8(wide), "C:\\Docs\\B\xEF\xBF\xBDo c\xEF\xBF\xBDo.doc");
}

}  // namespace

// The code tables against glibc iconv, their shape, and the routines around them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "IconvOracle.h"
#include "conversion/VarConst.h"

namespace tavilo {
namespace {

using testing::DecodeWith;
using testing::EncodeWith;

// Each entry holds a high and a low unit. A zero high unit gives a single character; a non-zero
// one gives a pair.
std::u16string EntryText(std::uint32_t entry) {
    return CodeToWideText(HighUnit(entry), LowUnit(entry));
}

// The precomposed Unicode table fixes which letter each row stands for. The other tables are
// compared with it row by row.
const CodeTable& Precomposed() {
    return CodeTableOfKind(kKindUnicodePrecomposed);
}

// VISCII, every entry: iconv places each letter; a letter iconv puts at 0x7B or
// above must have that code, one it puts lower (never looked up) must be 0.
TEST(CodeTablesOracle, VisciiMatchesIconvForEveryEntry) {
    const CodeTable& viscii = CodeTableOfKind(kKindViscii);
    for (int i = 0; i < kTableSize; ++i) {
        SCOPED_TRACE(i);
        const auto bytes = EncodeWith("VISCII", EntryText(Precomposed()[i]));
        // Every letter must encode to exactly one VISCII byte, or the comparison below means
        // nothing.
        ASSERT_TRUE(bytes && bytes->size() == 1);
        const auto placed = static_cast<unsigned char>((*bytes)[0]);
        // 0x7A is 'z'. Stored units must be above 'z', as checked in NoValueTwiceAndUnitsAboveZ,
        // so a letter placed at 'z' or below must be stored as 0.
        EXPECT_EQ(viscii[i], placed > 0x7A ? placed : 0u);
        if (viscii[i] != 0) {
            EXPECT_EQ(DecodeWith("VISCII", std::string(1, static_cast<char>(viscii[i]))),
                      EntryText(Precomposed()[i]));
        }
    }
}

TEST(CodeTablesOracle, Tcvn3NonZeroEntriesMatchTcvn5712) {
    const CodeTable& tcvn3 = CodeTableOfKind(kKindTcvn3);
    int checked = 0;
    for (int i = 0; i < kTableSize; ++i) {
        if (tcvn3[i] == 0) continue;
        SCOPED_TRACE(i);
        // A TCVN3 entry must fit in one byte to be decoded as a single character.
        ASSERT_LE(tcvn3[i], 0xFFu);
        EXPECT_EQ(DecodeWith("TCVN5712-1", std::string(1, static_cast<char>(tcvn3[i]))),
                  EntryText(Precomposed()[i]));
        ++checked;
    }
    // Only non-zero entries are counted, so this holds only if TCVN3 has exactly 60 zero entries,
    // matching its count in ZeroEntriesPerKind.
    EXPECT_EQ(checked, kTableSize - 60);
}

// glibc's CP1258 decoder composes a base letter and a tone mark, so the round
// trip of each composite entry must give the precomposed letter of its row.
TEST(CodeTablesOracle, CompositeEntriesComposeToPrecomposed) {
    const CodeTable& composite = CodeTableOfKind(kKindUnicodeComposite);
    for (int i = 0; i < kTableSize; ++i) {
        SCOPED_TRACE(i);
        // Entries of this table may be pairs: a base letter followed by a combining tone mark.
        const std::u16string units = EntryText(composite[i]);
        const auto bytes = EncodeWith("CP1258", units);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(DecodeWith("CP1258", *bytes), EntryText(Precomposed()[i]));
    }
}

TEST(CodeTablesShape, ZeroEntriesPerKind) {
    // Each index is a kind number from 0 to 7, giving the number of rows that kind leaves at 0.
    const int expected[8] = {60, 0, 60, 14, 6, 0, 0, 0};
    for (CodeKind kind = 0; kind < 8; ++kind) {
        const CodeTable& table = CodeTableOfKind(kind);
        EXPECT_EQ(std::count(table.begin(), table.end(), 0u), expected[kind]) << int(kind);
    }
}

TEST(CodeTablesShape, NoValueTwiceAndUnitsAboveZ) {
    for (CodeKind kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(int(kind));
        std::set<std::uint32_t> seen;
        for (std::uint32_t entry : CodeTableOfKind(kind)) {
            if (entry == 0) continue;
            // Duplicate non-zero values would make a reverse lookup ambiguous.
            EXPECT_TRUE(seen.insert(entry).second) << std::hex << entry;
            EXPECT_GT(LowUnit(entry), u'z') << std::hex << entry;
            if (IsPairCode(entry)) {
                // Two-unit entries may appear only in kinds that IsPairTable accepts.
                EXPECT_TRUE(IsPairTable(kind)) << std::hex << entry;
            }
        }
    }
}

// The downward lookup relies on a single letter standing before every pair that
// begins with it, and on the lower-case row of each Unicode letter.
TEST(CodeTablesShape, SingleLettersPrecedeTheirPairs) {
    for (CodeKind kind : {kKindVni, kKindVietWareX, kKindUnicodeComposite}) {
        const CodeTable& table = CodeTableOfKind(kind);
        for (int pair = 0; pair < kTableSize; ++pair) {
            if (!IsPairCode(table[pair])) continue;
            for (int single = 0; single < kTableSize; ++single)
                if (table[single] == HighUnit(table[pair])) {
                    EXPECT_LT(single, pair) << int(kind);
                }
        }
    }
}

// Capitals that VISCII and VPS place above 0x7F convert.
TEST(CodeTablesShape, VisciiAndVpsHighCapitalsConvert) {
    // The target table must be selected first, because the conversion writes through it; here it
    // gives precomposed Unicode.
    SelectTargetTable(kKindUnicodePrecomposed);
    EXPECT_EQ(ConvertAnsiText("\x80\x82\x8E\x9E\xA0", "", kKindViscii), u"ẠẰỆỤÕ");
    EXPECT_EQ(ConvertAnsiText("\x80\x82\x8E\x9D\x9E\xFD\xFE", "", kKindVps), u"ÀÃẰỚỜỶẼ");
}

struct FontCase {
    const char* name;
    CodeKind targetKind;
    std::uint16_t sourceKinds;
    CodeKind kind;
    bool convert;
};

TEST(DetectTableFromFontName, Cases) {
    // Bits 0, 1, 2 and 5 are set.
    const std::uint16_t legacy = 0b100111;  // {0, 1, 2, 5}
    const std::uint16_t composite = 1 << kKindUnicodeComposite;
    const FontCase cases[] = {
        {"VNI-Times", 6, legacy, kKindVni, true},
        {"VNtimes new roman", 6, legacy, kKindVietWareX, true},
        {".VnTimeH", 6, legacy, kKindTcvn3, true},
        {"  \t.VnTime", 6, legacy, kKindTcvn3, true},
        {"SVN-Arial", 6, legacy, kKindVietWareF, true},
        {"VPS Times", 6, legacy, kKindVps, true},
        {"VISCII Times", 6, legacy, kKindViscii, true},
        {".vntime", 6, legacy, kKindUnicodeComposite, false},
        {"Times New Roman", 6, legacy, kKindUnicodeComposite, false},
        {"Times New Roman", 7, legacy, kKindUnicodePrecomposed, false},
        {"Times New Roman", 6, composite, kKindUnicodeComposite, true},
        {"", 6, 1 << kKindUnicodePrecomposed, kKindUnicodeComposite, true},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Detection reads these globals, so each case sets them before calling.
        TargetKind = c.targetKind;
        SourceKindSet = c.sourceKinds;
        // 99 matches no expected kind, so a detection that never writes the kind fails the check
        // below.
        CodeKind kind = 99;
        // Leading blanks are skipped, but ".vntime" in lower case is not taken as TCVN3.
        // Unrecognized names fall back to a Unicode kind that follows the target: 6 gives
        // composite and 7 gives precomposed.
        EXPECT_EQ(DetectTableFromFontName(c.name, kind), c.convert);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(IsUpperCaseFont, Cases) {
    const struct {
        const char* name;
        CodeKind kind;
        bool upper;
    } cases[] = {
        {".VnTimeH", kKindTcvn3, true},
        {".VnTimeU", kKindTcvn3, true},
        {".VnTimeH \t", kKindTcvn3, true},
        {".VnTimeh", kKindTcvn3, false},
        {".VnTime", kKindTcvn3, false},
        {"VPS TimesHoa", kKindVps, true},
        {"VNI-TimesH", kKindVni, false},
        {"VNtimeH", kKindVietWareX, false},
        {"ArialH", kKindUnicodePrecomposed, false},
        {"ArialH", kKindNone, false},
        {"", kKindTcvn3, false},
        {"SVN-ArialH", kKindVietWareF, true},
        {"VISCII H", kKindViscii, true},
    };
    // Trailing blanks are ignored. TCVN3 accepts a final capital H or U but not a lower-case h.
    // VNI and VietWare X names ending in H are never upper case, while VPS uses "Hoa".
    for (const auto& c : cases)
        EXPECT_EQ(IsUpperCaseFont(c.name, c.kind), c.upper) << c.name << " " << int(c.kind);
}

TEST(CodeToText, BothForms) {
    EXPECT_EQ(CodeToWideText(0, 0x1EA0), u"Ạ");
    EXPECT_EQ(CodeToWideText(0x41, 0x0301), u"A\u0301");
    EXPECT_EQ(CodeToAnsiText(0x61, 0xF9), "\x61\xF9");
    // The narrow form keeps only the low byte of 0x1EA0, which is 0xA0, when the high unit is 0.
    EXPECT_EQ(CodeToAnsiText(0, 0x1EA0), "\xA0");
}

TEST(SelectTables, LoadOnceUntilForced) {
    // Resetting the recorded kind ensures that the first call below must load.
    LoadedSourceKind = kKindNone;
    EXPECT_TRUE(SelectSourceTable(kKindTcvn3));
    EXPECT_EQ(SourceTable, CodeTableOfKind(kKindTcvn3));
    // Selecting the kind already loaded returns false and does nothing.
    EXPECT_FALSE(SelectSourceTable(kKindTcvn3));

    // A kind without a table is recorded as loaded and keeps the contents.
    EXPECT_TRUE(SelectSourceTable(kKindNone));
    EXPECT_EQ(LoadedSourceKind, kKindNone);
    EXPECT_EQ(SourceTable, CodeTableOfKind(kKindTcvn3));

    SelectTargetTable(kKindUnicodeComposite);
    SelectTargetTable(kKindNone);
    // Selecting a kind without a table leaves the target contents unchanged, as it does for the
    // source.
    EXPECT_EQ(TargetTable, CodeTableOfKind(kKindUnicodeComposite));
}

}  // namespace
}  // namespace tavilo

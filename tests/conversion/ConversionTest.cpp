// Text conversion: the documented cases, the NUL-before-pair mend, the fast
// lookup against the downward scan, and the loops against a plain model.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "ReferenceConversion.h"
#include "conversion/VarConst.h"

namespace tavilo {
namespace {

using testing::CurrentChanges;
using testing::ReferenceConvert;
using testing::ReferenceLookup;

// Gathers the Len of every entry of ChangeList in order. In the cases below Len is 0 for a unit
// left as it was and otherwise the unit count of its replacement: 1 for a single letter, 2 for a
// base letter plus a combining mark.
std::vector<int> Lens() {
    std::vector<int> lens;
    for (const TChange& change : ChangeList) lens.push_back(change.Len);
    return lens;
}

// Gathers the Kind of every change. In these tests 2 marks a change that used up a two-unit pair
// and 1 marks a single unit, as the model's pair ? 2 : 1 gives.
std::vector<int> Kinds() {
    std::vector<int> kinds;
    for (const TChange& change : ChangeList) kinds.push_back(change.Kind);
    return kinds;
}

// One row: the source bytes, a font name (a name such as .VnTimeH turns on upper mode), the source
// kind, the target table to select first, the expected text and the expected Len and Kind of each
// change.
struct AnsiCase {
    const char* what;
    std::string text;
    const char* font;
    CodeKind kind;
    CodeKind target;
    std::u16string expected;
    std::vector<int> lens;
    std::vector<int> kinds;
};

TEST(ConvertAnsiText, DocumentedCases) {
    const AnsiCase cases[] = {
        {"empty", "", ".VnTime", kKindTcvn3, 6, u"", {}, {}},
        {"ascii",
         "Hi, 7!",
         ".VnTime",
         kKindTcvn3,
         6,
         u"Hi, 7!",
         {0, 0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1}},
        {"tcvn3",
         "\x56\x69\xD6\x74",
         ".VnTime",
         kKindTcvn3,
         6,
         u"Việt",
         {0, 0, 1, 0},
         {1, 1, 1, 1}},
        {"tcvn3 upper font",
         "\x76\x69\xD6\x74",
         ".VnTimeH",
         kKindTcvn3,
         6,
         u"VIỆT",
         {1, 1, 1, 1},
         {1, 1, 1, 1}},
        {"composite target", "\xB8", ".VnTime", kKindTcvn3, 7, u"a\u0301", {2}, {1}},
        {"composite capital", "\xB8", ".VnTimeH", kKindTcvn3, 7, u"A\u0301", {2}, {1}},
        {"vni pair", "a\xF9", "VNI-Times", kKindVni, 6, u"á", {1}, {2}},
        {"vni pair wins over single", "\xD4\xD9", "VNI-Times", kKindVni, 6, u"Ớ", {1}, {2}},
        {"vni first unit alone", "\xD4x", "VNI-Times", kKindVni, 6, u"Ơx", {1, 0}, {1, 1}},
        {"vni a at end", "ba", "VNI-Times", kKindVni, 6, u"ba", {0, 0}, {1, 1}},
        {"vni a before ascii", "ab", "VNI-Times", kKindVni, 6, u"ab", {0, 0}, {1, 1}},
        {"vni unknown pair", "x\xF9", "VNI-Times", kKindVni, 6, u"x\u00F9", {0, 0}, {1, 1}},
        // A NUL stays a NUL and the letter after it is converted once.
        {"vni nul before letter",
         std::string("\0\xF3", 2),
         "VNI-Times",
         kKindVni,
         6,
         std::u16string(u"\0ĩ", 2),
         {0, 1},
         {1, 1}},
        {"vietware x", "\xC1\xDA", "VNtime", kKindVietWareX, 6, u"Ấ", {1}, {2}},
        {"viscii",
         "Vi\xAEt",
         "VISCII",
         kKindViscii,
         7,
         u"Vi\u00EA\u0323t",
         {0, 0, 2, 0},
         {1, 1, 1, 1}},
    };
    for (const AnsiCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The target table is global state and rows use different targets (6 and 7), so it is
        // chosen again before every conversion.
        SelectTargetTable(c.target);
        EXPECT_EQ(ConvertAnsiText(c.text, c.font, c.kind), c.expected);
        // There is one change for each source unit or matched pair. For example, "vni pair" has
        // two bytes and gives one change of kind 2.
        EXPECT_EQ(ChangeCount, static_cast<std::int32_t>(c.lens.size()));
        EXPECT_EQ(Lens(), c.lens);
        EXPECT_EQ(Kinds(), c.kinds);
    }
}

TEST(ConvertWideText, UnicodeFormsBothWays) {
    SelectTargetTable(kKindUnicodePrecomposed);
    EXPECT_EQ(ConvertWideText(u"A\u0301", "", kKindUnicodeComposite), u"Á");
    // The letter and its combining mark form one pair, so they give a single change of kind 2.
    EXPECT_EQ(Kinds(), std::vector<int>{2});
    // A fully decomposed letter matches no entry and is left alone.
    EXPECT_EQ(ConvertWideText(u"A\u0302\u0301", "", kKindUnicodeComposite), u"A\u0302\u0301");
    // No pair matches, so each of the three units gives its own unchanged change with Len 0.
    EXPECT_EQ(Lens(), (std::vector<int>{0, 0, 0}));
    // The toneless letter and the pair that begins with it: the pair wins.
    EXPECT_EQ(ConvertWideText(u"\u00C2\u0301\u00C2", "", kKindUnicodeComposite), u"ẤÂ");

    SelectTargetTable(kKindUnicodeComposite);
    EXPECT_EQ(ConvertWideText(u"Ấ", "", kKindUnicodePrecomposed), u"\u00C2\u0301");
    // VNI bytes carried in wide text: a NUL before the ĩ code stays a NUL.
    EXPECT_EQ(ConvertWideText(std::u16string(u"\0\u00F3", 2), "VNI-Times", kKindVni),
              std::u16string(u"\0i\u0303", 3));
    // The NUL is not joined with the next unit into a pair. It gives a Len-0 change, and the code
    // after it gives a two-unit replacement.
    EXPECT_EQ(Lens(), (std::vector<int>{0, 2}));
}

TEST(ConvertText, KindWithoutTableUsesTheLoadedTable) {
    SelectTargetTable(kKindUnicodePrecomposed);
    LoadedSourceKind = kKindNone;
    SelectSourceTable(kKindViscii);
    EXPECT_EQ(ConvertAnsiText("\xE1", "Arial", kKindNone), u"á");
    // Neither LoadedSourceKind nor SourceTable moved, so a kKindNone call loads nothing and reads
    // the VISCII table already held.
    EXPECT_EQ(LoadedSourceKind, kKindNone);
    EXPECT_EQ(SourceTable, CodeTableOfKind(kKindViscii));
}

// A named font trusts LoadedSourceKind; an empty name always reloads, so a
// stale claim (here: TCVN3 named while VISCII is held) cannot survive it.
TEST(ConvertText, EmptyFontNameReloadsTheSourceTable) {
    SelectTargetTable(kKindUnicodePrecomposed);
    LoadedSourceKind = kKindNone;
    SelectSourceTable(kKindViscii);
    LoadedSourceKind = kKindTcvn3;
    // The named font trusts the stale TCVN3 claim, so the byte is read through the VISCII table
    // still held.
    EXPECT_EQ(ConvertAnsiText("\xB8", ".VnTime", kKindTcvn3), u"ị");  // VISCII B8
    EXPECT_EQ(ConvertAnsiText("\xB8", "", kKindTcvn3), u"á");         // TCVN3 B8
    EXPECT_EQ(SourceTable, CodeTableOfKind(kKindTcvn3));
    EXPECT_EQ(LoadedSourceKind, kKindTcvn3);
}

TEST(ConvertText, EachCallRebuildsTheChangeList) {
    SelectTargetTable(kKindUnicodePrecomposed);
    ConvertAnsiText("abc", "", kKindTcvn3);
    // The three changes from "abc" are still in the list, and AddChange appends a fourth, a pair
    // change.
    AddChange(true, u'x', u"yz");
    EXPECT_EQ(ChangeCount, 4);
    EXPECT_EQ(ChangeList[0].Source, u'a');
    EXPECT_EQ(ChangeList[2].Source, u'c');
    EXPECT_EQ(ChangeList.back().ReplacementText(), u"yz");
    EXPECT_EQ(ChangeList.back().Kind, 2);
    // A two-unit replacement is accepted; a three-unit one throws length_error.
    EXPECT_THROW(AddChange(false, u'x', u"abc"), std::length_error);
    // A new conversion starts a fresh list: one unit gives one change, not five.
    ConvertWideText(u"d", "", kKindTcvn3);
    EXPECT_EQ(ChangeCount, 1);
    EXPECT_EQ(ChangeList.size(), 1u);
}

// Every unit that a table mentions, plus units that stand for all the others
// (equality is all the scan looks at), including near misses of table units.
std::vector<char16_t> InterestingUnits(const CodeTable& table) {
    // These are seed units: the ends of the range, ASCII letters, '{' (123, the first unit the
    // model looks up), the byte boundary at 0xFF/0x100, and 0x7FFF.
    std::set<char16_t> units = {0, 1, u'A', u'z', u'{', 0xFF, 0x100, 0x7FFF, 0xFFFF};
    for (std::uint32_t entry : table) {
        for (char16_t unit : {HighUnit(entry), LowUnit(entry)}) {
            units.insert(unit);
            // XOR 0x100 keeps the low byte and changes the high one, and +1 gives the neighbouring
            // unit. A lookup that compared only part of a unit, or matched by range, would go
            // wrong on these.
            units.insert(static_cast<char16_t>(unit ^ 0x100));
            units.insert(static_cast<char16_t>(unit + 1));
        }
    }
    return {units.begin(), units.end()};
}

void ExpectSameLookup(std::uint32_t code, bool codeIsPair, bool upperMode) {
    const LookupResult fast = LookupCode(code, codeIsPair, upperMode);
    const LookupResult scan = ReferenceLookup(code, codeIsPair, upperMode);
    // Only Code, Pair and Matched are compared. On a mismatch both answers are printed in hex.
    if (fast.Code != scan.Code || fast.Pair != scan.Pair || fast.Matched != scan.Matched)
        ADD_FAILURE() << std::hex << "code " << code << " pair " << codeIsPair << " upper "
                      << upperMode << ": " << fast.Code << "/" << fast.Pair << " vs " << scan.Code
                      << "/" << scan.Pair;
}

TEST(LookupCode, EqualsTheDownwardScanForEveryTableAndUnit) {
    SelectTargetTable(kKindUnicodeComposite);  // a distinct entry for every letter
    for (CodeKind kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(int(kind));
        LoadedSourceKind = kKindNone;
        SelectSourceTable(kind);
        for (bool upper : {false, true}) {
            // Every one of the 65536 units is tried as a single code.
            for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit)
                ExpectSameLookup(unit, false, upper);
            // Every pair of byte values is tried, with the first unit in the high 16 bits, as the
            // converter builds a pair code.
            for (std::uint32_t first = 0; first <= 0xFF; ++first)
                for (std::uint32_t second = 0; second <= 0xFF; ++second)
                    ExpectSameLookup(first << 16 | second, true, upper);
            // Pairs of wide units come only from the interesting set, because all 2^32 pairs would
            // be too many.
            const std::vector<char16_t> units = InterestingUnits(SourceTable);
            for (char16_t first : units)
                for (char16_t second : units)
                    ExpectSameLookup(std::uint32_t{first} << 16 | second, true, upper);
        }
    }
}

// Texts made of the units that matter to a table, ASCII and NULs.
class TextMaker {
  public:
    // bytesOnly drops units above 0xFF for texts that must also go through ConvertAnsiText.
    // Iterating over the literal also yields its closing NUL, so NULs reach the texts.
    TextMaker(const CodeTable& table, bool bytesOnly) {
        for (char16_t unit : InterestingUnits(table))
            if (!bytesOnly || unit <= 0xFF) units_.push_back(unit);
        for (char16_t unit : u"aAzZ 0\n") units_.push_back(unit);
    }
    // Each text is 0 to 24 units long, drawn uniformly from units_. units_ is never empty, because
    // the seed units and the literal are always added.
    std::u16string Make(std::mt19937& random) const {
        std::uniform_int_distribution<std::size_t> length(0, 24);
        std::uniform_int_distribution<std::size_t> pick(0, units_.size() - 1);
        std::u16string text(length(random), u'\0');
        for (char16_t& unit : text) unit = units_[pick(random)];
        return text;
    }

  private:
    std::vector<char16_t> units_;
};

// Keeps the low byte of each unit. It is fed only texts built with bytesOnly, so no unit loses
// bits.
std::string ToBytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) bytes.push_back(static_cast<char>(unit));
    return bytes;
}

TEST(ConvertText, LoopsAgreeWithThePlainModel) {
    // A fixed seed makes every run draw the same texts, so a failure can be repeated.
    std::mt19937 random(20261217);
    // The empty name takes the reload-by-kind path. The others are named fonts, and
    // IsUpperCaseFont decides their upper mode.
    const char* fonts[] = {".VnTime", ".VnTimeH", "VPS TimesHoa", "VISCIIH", "SVN-TimeH", ""};
    for (CodeKind target : {kKindUnicodePrecomposed, kKindUnicodeComposite}) {
        SelectTargetTable(target);
        for (CodeKind kind = 0; kind < 8; ++kind) {
            const TextMaker bytes(CodeTableOfKind(kind), true);
            const TextMaker wide(CodeTableOfKind(kind), false);
            LoadedSourceKind = kKindNone;
            SelectSourceTable(kind);  // the model reads SourceTable
            for (const char* font : fonts) {
                SCOPED_TRACE(std::to_string(kind) + " -> " + std::to_string(target) + " " + font);
                // The model has no font argument, so upper mode is worked out here with the same
                // IsUpperCaseFont call.
                const bool upper = IsUpperCaseFont(font, kind);
                for (int round = 0; round < 300; ++round) {
                    const std::u16string byteText = bytes.Make(random);
                    const auto expected = ReferenceConvert(byteText, IsPairTable(kind), upper);
                    ASSERT_EQ(ConvertAnsiText(ToBytes(byteText), font, kind), expected.text);
                    // The same byte text must give the same text and changes through both the byte
                    // entry and the wide entry.
                    ASSERT_EQ(CurrentChanges(), expected.changes);
                    ASSERT_EQ(ConvertWideText(byteText, font, kind), expected.text);
                    ASSERT_EQ(CurrentChanges(), expected.changes);

                    // Wide texts may hold units above 0xFF, so they go through ConvertWideText
                    // only.
                    const std::u16string wideText = wide.Make(random);
                    const auto wideExpected = ReferenceConvert(wideText, IsPairTable(kind), upper);
                    ASSERT_EQ(ConvertWideText(wideText, font, kind), wideExpected.text);
                    ASSERT_EQ(CurrentChanges(), wideExpected.changes);
                    // ChangeCount must stay equal to the size of the list after every call.
                    ASSERT_EQ(ChangeCount, static_cast<std::int32_t>(ChangeList.size()));
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavilo

/*
 * Checks the global font list: the index RegisterFont returns and where it inserts, the UsedKinds
 * bit set and its count, the fields stored in each entry, repeated names, and clearing. Every test
 * starts from an empty list with no kinds and a fixed Unicode font name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/VarConst.h"

namespace tavilo {
namespace {

class FontListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // ClearFontList leaves the kind set alone (see ClearingKeepsTheKindSet), so UsedKinds and
        // UsedKindCount are reset separately.
        ClearFontList();
        UsedKinds = 0;
        UsedKindCount = 0;
        UnicodeFontName = "Times New Roman";
    }
    static std::string Names() {
        std::string names;
        for (const TMyFont& font : FontList) names += font.Name;
        return names;
    }
};

// New fonts go before the first greater kind, else to the front.
TEST_F(FontListTest, InsertionOrderIsNotSorted) {
    const struct {
        const char* name;
        CodeKind kind;
        int index;
        const char* order;
    } steps[] = {
        {"A", 0, 0, "A"},       {"B", 0, 0, "BA"},       {"C", 1, 0, "CBA"},
        {"D", 0, 0, "DCBA"},    {"E", 1, 0, "EDCBA"},    {"F", 5, 0, "FEDCBA"},
        {"G", 1, 0, "GFEDCBA"}, {"H", 3, 1, "GHFEDCBA"},
    };
    for (const auto& step : steps) {
        // The return value is the insertion index. For example, H (kind 3) goes before F (kind 5),
        // the first greater kind, at index 1.
        EXPECT_EQ(RegisterFont(step.name, step.kind), step.index) << step.name;
        EXPECT_EQ(Names(), step.order);
        EXPECT_EQ(FontCount, static_cast<std::int32_t>(FontList.size()));
    }
    // There is one bit per kind seen, for kinds 0, 1, 3 and 5, which gives 0b101011 and a count of
    // 4.
    EXPECT_EQ(UsedKinds, 0b101011);
    EXPECT_EQ(UsedKindCount, 4);
}

TEST_F(FontListTest, EntryCarriesNameFlagsAndReplacement) {
    EXPECT_EQ(RegisterFont(".VnTimeH", kKindTcvn3), 0);
    EXPECT_EQ(RegisterFont("VNI-Times", kKindVni), 0);
    // UnicodeName was copied when the font was registered, so changing UnicodeFontName afterwards
    // does not touch it.
    UnicodeFontName = "Arial";
    const TMyFont& tcvn = FontList[1];
    EXPECT_EQ(tcvn.Name, ".VnTimeH");
    EXPECT_EQ(tcvn.UnicodeName, "Times New Roman");
    EXPECT_EQ(tcvn.IsUpper, 1);
    EXPECT_EQ(tcvn.IsPair, 0);
    EXPECT_EQ(FontList[0].IsPair, 1);
    EXPECT_EQ(FontList[0].Kind, kKindVni);
}

TEST_F(FontListTest, KnownNameKeepsItsEntry) {
    RegisterFont(".VnTime", kKindTcvn3);
    RegisterFont("VNI-Times", kKindVni);
    UnicodeFontName = "Arial";
    // A repeated name returns its existing index and changes neither the counts nor the stored
    // UnicodeName.
    EXPECT_EQ(RegisterFont(".VnTime", kKindTcvn3), 1);
    EXPECT_EQ(FontCount, 2);
    EXPECT_EQ(UsedKindCount, 2);
    EXPECT_EQ(FontList[1].UnicodeName, "Times New Roman");
    // Names that differ in letter case are two fonts.
    EXPECT_EQ(RegisterFont(".vntime", kKindTcvn3), 0);
    EXPECT_EQ(FontCount, 3);
}

TEST_F(FontListTest, ClearingKeepsTheKindSet) {
    RegisterFont("VNI-Times", kKindVni);
    ClearFontList();
    EXPECT_EQ(FontCount, 0);
    EXPECT_TRUE(FontList.empty());
    EXPECT_EQ(RegisterFont(".VnTime", kKindTcvn3), 0);
    // VNI is still in the kind set after clearing, so adding TCVN3 makes the count 2.
    EXPECT_EQ(UsedKindCount, 2);
}

}  // namespace
}  // namespace tavilo

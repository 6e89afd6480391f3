// The check of the code-table choice that guards every run.
#include <gtest/gtest.h>

#include <vector>

#include "app/Main.h"
#include "conversion/State.h"

namespace tavilo {
namespace {

constexpr std::uint16_t kWord = 1u << kFileWord;
constexpr std::uint16_t kExcel = 1u << kFileExcel;
constexpr std::uint16_t kHtml = 1u << kFileHtml;
constexpr std::uint16_t kText = 1u << kFileText;
constexpr std::uint16_t kUntouched = 0xBEEF;
constexpr std::uint16_t kDetected = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 5);

TEST(CanConvertKinds, AcceptsOnlySoundPairsForTheSelectedKinds) {
    struct Case {
        int source;
        int target;
        std::uint16_t fileKinds;
        bool valid;
        std::uint16_t kindSet;  // SourceKindSet afterwards
    };
    const std::vector<Case> cases = {
        {8, 6, kWord, true, kDetected},
        {0, 6, kWord, true, 1u << 0},
        {5, 7, kExcel, true, 1u << 5},
        {3, 6, kWord, false, 1u << 3},  // VPS only for text files
        {4, 6, kHtml, false, 1u << 4},  // VISCII likewise
        {6, 7, kWord, true, 1u << 6},
        {6, 6, kWord, false, kUntouched},  // source equals target
        {0, 0, kWord, false, kUntouched},  // target not Unicode
        {0, 5, kWord, false, kUntouched},
        {8, 6, kText, false, kDetected},  // text needs a named table
        {6, 7, kText, false, 1u << 6},
        {7, 6, kText, false, 1u << 7},
        {0, 6, kText, true, 1u << 0},
        {3, 6, kText, true, 1u << 3},
        {4, 7, kText, true, 1u << 4},
        {8, 6, kWord | kText, false, kDetected},  // every kind of the selection must pass
        {3, 6, kWord | kText, false, 1u << 3},
        {1, 6, kWord | kText, true, 1u << 1},
        {9, 6, kWord, false, kUntouched},     // outside 0..8
        {0xFF, 6, kText, false, kUntouched},  // a typed name in the source combo
    };
    for (const Case& c : cases) {
        SourceKind = static_cast<CodeKind>(c.source);
        TargetKind = static_cast<CodeKind>(c.target);
        SourceKindSet = kUntouched;
        EXPECT_EQ(CanConvertKinds(c.fileKinds), c.valid)
            << "source " << c.source << " target " << c.target << " kinds " << c.fileKinds;
        EXPECT_EQ(SourceKindSet, c.kindSet) << "source " << c.source << " target " << c.target;
    }
}

}  // namespace
}  // namespace tavilo

/*
 * Turns a code table into arrays so a unit or pair finds its highest matching entry without a
 * scan. Units and all-byte pairs are direct reads; other pairs binary-search a sorted list. All
 * indexes are built once together and shared.
 */
#include "conversion/CodeIndex.h"

#include <algorithm>
#include <memory>

namespace tavilo {

CodeIndex::CodeIndex(const CodeTable& table) {
    // Ascending order, so a later (higher) entry overwrites an earlier one.
    for (int i = 0; i < kTableSize; ++i) {
        const std::uint32_t code = table[i];
        if (code == 0) continue;
        // Zero means no entry, so entry 133 is stored as 134 and read back as 134 - 1.
        const auto stored = static_cast<std::uint8_t>(i + 1);
        if (!IsPairCode(code)) {
            unitEntry_[code] = stored;
            continue;
        }
        const char16_t first = HighUnit(code);
        const char16_t second = LowUnit(code);
        pairStarts_[first] = 1;
        // For first 0x41 and second 0xD9 the slot is 0x41 * 0x100 + 0xD9 = 0x41D9.
        if (first < 0x100 && second < 0x100) bytePairEntry_[first * 0x100 + second] = stored;
        pairs_.emplace_back(code, i);
    }
    // Stable, so equal values keep ascending entries and the search below finds
    // the last of them, the highest entry.
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int CodeIndex::FindPair(char16_t first, char16_t second) const {
    if (!pairStarts_[first]) return kNoEntry;
    // An empty slot holds 0, giving 0 - 1 = kNoEntry.
    if (first < 0x100 && second < 0x100) return bytePairEntry_[first * 0x100 + second] - 1;
    const std::uint32_t code = (std::uint32_t{first} << 16) | second;
    auto end = std::upper_bound(pairs_.begin(), pairs_.end(), code,
                                [](std::uint32_t value, const auto& p) { return value < p.first; });
    // Only the last equal value, the highest entry, can precede end.
    if (end == pairs_.begin() || std::prev(end)->first != code) return kNoEntry;
    return std::prev(end)->second;
}

namespace {

struct AllIndexes {
    std::array<std::unique_ptr<CodeIndex>, 8> byKind;
    std::unique_ptr<CodeIndex> empty;

    AllIndexes() : empty(std::make_unique<CodeIndex>(CodeTable{})) {
        for (CodeKind kind = 0; kind < byKind.size(); ++kind)
            byKind[kind] = std::make_unique<CodeIndex>(CodeTableOfKind(kind));
    }
};

const AllIndexes& Indexes() {
    // Built once, on the first call.
    static const AllIndexes indexes;
    return indexes;
}

}  // namespace

const CodeIndex& CodeIndexOfKind(CodeKind kind) {
    return *Indexes().byKind.at(kind);
}
const CodeIndex& EmptyCodeIndex() {
    return *Indexes().empty;
}

}  // namespace tavilo

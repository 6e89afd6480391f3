// Fast lookup of source codes in a code table. Every answer equals that of
// scanning the table from its last entry down to entry 0: the highest entry that
// matches wins. Entries of 0 mean "no code" and never match.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "conversion/CodeTables.h"

namespace tavilo {

class CodeIndex {
  public:
    static constexpr int kNoEntry = -1;

    explicit CodeIndex(const CodeTable& table);

    // The highest single-unit entry equal to the unit, or kNoEntry.
    int FindUnit(char16_t unit) const { return unitEntry_[unit] - 1; }
    // The highest pair entry equal to first:second, or kNoEntry.
    int FindPair(char16_t first, char16_t second) const;

  private:
    // entry + 1 per unit, so that zero-initialised storage means "no entry"
    std::array<std::uint8_t, 0x10000> unitEntry_{};
    std::array<std::uint8_t, 0x10000> pairStarts_{};  // 1 where some pair begins with the unit
    // pairs whose two units are both bytes, indexed by first * 256 + second
    std::array<std::uint8_t, 0x10000> bytePairEntry_{};
    // every pair entry, sorted by value: value, entry
    std::vector<std::pair<std::uint32_t, int>> pairs_;
};

// The index of the constant table of kinds 0..7, built once on first use.
const CodeIndex& CodeIndexOfKind(CodeKind kind);
// The index of an all-zero table: nothing matches.
const CodeIndex& EmptyCodeIndex();

// The index that matches SourceTable, kept in step by SelectSourceTable.
const CodeIndex& SourceIndex();
// The kind whose table TargetTable holds, kKindNone while it is all zero.
CodeKind TargetTableKind();

}  // namespace tavilo

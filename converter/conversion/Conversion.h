// Conversion of text from any code table into the form of TargetTable, with a
// change list that records, per input position, what replaced it. The engines
// patch documents character by character from the change list, so each
// character keeps its own formatting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CodeTables.h"

namespace tavilo {

// One input position: one source unit, or a two-unit pair consumed together.
// Compact on purpose (8 bytes, no heap): a whole text file gets one per character.
struct TChange {
    std::uint8_t Kind;        // 1: one source unit consumed; 2: a pair
    std::uint8_t Len;         // units in Replacement: 0 when unchanged, else 1 or 2
    char16_t Source;          // the position's first source unit
    char16_t Replacement[2];  // the first Len units are the replacing text

    std::u16string_view ReplacementText() const { return {Replacement, Len}; }
};

// Leaves new records uninitialised when the change list grows, since the
// conversion loops write every field at once.
template <class T>
struct ChangeAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = ChangeAllocator<U>;
    };
    ChangeAllocator() = default;
    template <class U>
    ChangeAllocator(const ChangeAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ChangeVector = std::vector<TChange, ChangeAllocator<TChange>>;

// The change list of the last conversion call: record k describes the k-th
// position of the input. Valid until the next conversion call.
extern ChangeVector ChangeList;
extern std::int32_t ChangeCount;

// Convert the text from the kind's table (0..7) into the form of TargetTable and
// rebuild the change list. An empty font name forces the source table to be
// reloaded; the font name also chooses upper mode (IsUpperCaseFont). Each byte of
// 8-bit text is the character of the same value. Units with no entry stay as
// they are; the conversion cannot fail.
std::u16string ConvertWideText(std::u16string_view text, const std::string& fontName,
                               CodeKind kind);
std::u16string ConvertAnsiText(std::string_view text, const std::string& fontName, CodeKind kind);

struct LookupResult {
    std::uint32_t Code;  // the converted code (a table entry), or the code itself
    bool Pair;           // a whole pair matched
    bool Matched;        // some entry matched
};

// Translates a code through SourceTable and TargetTable: the highest source entry
// that equals the code, or (for a pair) equals the pair's first unit alone, gives
// TargetTable's entry of the same letter; in upper mode the capital row of that
// letter. codeIsPair says whether the code is first * 65536 + second rather than
// one unit, so that a pair whose first unit is 0 stays a pair.
LookupResult LookupCode(std::uint32_t code, bool codeIsPair, bool upperMode);

// Appends one record; the replacement has at most 2 units (std::length_error
// otherwise).
void AddChange(bool pair, char16_t source, std::u16string_view replacement);

}  // namespace tavilo

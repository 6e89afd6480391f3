// Conversion of text from any code table into the form of TargetTable, with a
// change list that records, per input position, what replaced it. The engines
// patch documents character by character from the change list, so each
// character keeps its own formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/CodeTables.h"

namespace tavilo {

// One input position: one source unit, or a two-unit pair consumed together.
// Compact on purpose: 8 bytes, the units inline, no heap string.
struct TChange {
    std::uint8_t Kind;        // 1: one source unit consumed; 2: a pair
    std::uint8_t Len;         // units in Replacement: 0 when unchanged, else 1 or 2
    char16_t Source;          // the position's first source unit
    char16_t Replacement[2];  // the first Len units are the replacing text

    std::u16string_view ReplacementText() const { return {Replacement, Len}; }
};
static_assert(sizeof(TChange) == 8);

// Storage that is not zeroed when it grows: the conversion loops write every
// element at once.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The change list of the last conversion call: record k describes the k-th
// position of the input, counting a consumed pair as one position. 8-bit text
// keeps one or two bytes per position that select a record from a palette
// shared with later calls, so a whole text file costs a byte or two per
// character; wide text keeps the records themselves.
class TChangeList {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TChange;
        using difference_type = std::ptrdiff_t;
        using pointer = const TChange*;
        using reference = const TChange&;

        const_iterator() = default;
        const_iterator(const TChangeList* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

      private:
        const TChangeList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TChange& operator[](std::size_t k) const {
        if (keyWidth_ == 0) return records_[k];
        if (keyWidth_ == 1) return (*palette_)[keys_[k]];
        std::uint16_t key;  // stored in the machine's own byte order
        std::memcpy(&key, &keys_[2 * k], sizeof key);
        return (*palette_)[key];
    }
    const TChange& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

  private:
    friend class ChangeListWriter;

    std::vector<TChange> records_;                                   // when keyWidth_ is 0
    std::vector<std::uint8_t, UninitAllocator<std::uint8_t>> keys_;  // keyWidth_ bytes each
    std::shared_ptr<const std::vector<TChange>> palette_;            // indexed by a position's key
    std::size_t keyWidth_ = 0;
    std::size_t size_ = 0;
};

extern TChangeList ChangeList;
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

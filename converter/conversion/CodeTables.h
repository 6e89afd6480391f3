// The eight Vietnamese code tables, the code-table kinds and the two working
// tables through which every conversion looks codes up.
//
// A table has 134 entries: the 67 capitals in a fixed letter order, then their
// lower-case forms in the same order (entry 67 + r is the lower case of entry r).
// An entry is 0 (no code), one UTF-16 unit or byte (up to 0xFFFF), or a pair with
// its first unit in the high half and its second unit in the low half.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavilo {

using CodeKind = std::uint8_t;

constexpr CodeKind kKindTcvn3 = 0;  // TCVN3 (ABC)
constexpr CodeKind kKindVni = 1;
constexpr CodeKind kKindVietWareF = 2;
constexpr CodeKind kKindVps = 3;
constexpr CodeKind kKindViscii = 4;
constexpr CodeKind kKindVietWareX = 5;
constexpr CodeKind kKindUnicodePrecomposed = 6;
constexpr CodeKind kKindUnicodeComposite = 7;
// No table; as the user's source choice: take each run's table from its font name.
constexpr CodeKind kKindNone = 8;

constexpr int kTableSize = 134;
constexpr int kCapitalCount = 67;  // entries 0..66 are capitals, 67..133 lower case

using CodeTable = std::array<std::uint32_t, kTableSize>;

constexpr bool IsPairCode(std::uint32_t code) {
    return code > 0xFFFF;
}
constexpr char16_t HighUnit(std::uint32_t code) {
    return static_cast<char16_t>(code >> 16);
}
constexpr char16_t LowUnit(std::uint32_t code) {
    return static_cast<char16_t>(code & 0xFFFF);
}

// The constant table of kinds 0..7.
const CodeTable& CodeTableOfKind(CodeKind kind);

// Font-name beginnings that identify a legacy table, and font-name endings that
// mark a font drawing capitals only. Empty strings never match.
struct TCode {
    std::array<std::string_view, 2> Prefixes;
    std::array<std::string_view, 2> Suffixes;
};
// One record per legacy kind 0..5, in kind order.
extern const std::array<TCode, 6> CodeRecords;

// Working tables. They change only through SelectSourceTable and
// SelectTargetTable, which keep the lookup index in step with them, so they are
// read-only here. Both are all zero until a table is selected.
extern const CodeTable& SourceTable;
extern const CodeTable& TargetTable;
// The kind whose table SourceTable holds; kKindNone when none is loaded. Setting it
// to kKindNone forces the next SelectSourceTable to copy again.
extern CodeKind LoadedSourceKind;

// Loads the kind's table into SourceTable unless LoadedSourceKind already names it.
// True when it loaded. A kind above 7 is recorded as loaded but copies nothing.
bool SelectSourceTable(CodeKind kind);
// Copies the kind's table into TargetTable, always; a kind above 7 does nothing.
void SelectTargetTable(CodeKind kind);

// True for the two-unit kinds VNI, VietWare X and Unicode composite.
bool IsPairTable(CodeKind kind);

// The kind of a font from its name (leading blanks and control characters are
// ignored), and whether text in that font is to be converted. A name with no
// legacy prefix is taken to be in the Unicode form other than TargetKind, and is
// converted only when SourceKindSet holds a Unicode kind.
bool DetectTableFromFontName(const std::string& fontName, CodeKind& kind);

// True when the font draws capitals only: its name (trailing blanks and control
// characters ignored) ends in one of the kind's suffixes. Never for two-unit
// kinds, Unicode kinds or an empty name.
bool IsUpperCaseFont(const std::string& fontName, CodeKind kind);

// The text of a table entry given as its two halves: the low unit, preceded by the
// high unit when that is not 0. The 8-bit form takes each half's low byte.
std::u16string CodeToWideText(char16_t high, char16_t low);
std::string CodeToAnsiText(char16_t high, char16_t low);

}  // namespace tavilo

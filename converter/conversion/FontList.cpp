/*
 * Keeps the process-wide font list. RegisterFont finds a name by exact match, inserts a new font
 * at a position set by its kind, and records each new kind in the UsedKinds bit set. FontCount is
 * refreshed after every insertion and clear so that it follows the vector's length.
 */
#include "conversion/FontList.h"

#include <algorithm>

#include "conversion/State.h"

namespace tavilo {

std::vector<TMyFont> FontList;
std::int32_t FontCount = 0;
std::uint16_t UsedKinds = 0;
std::int32_t UsedKindCount = 0;

namespace {

std::size_t InsertionPosition(CodeKind kind) {
    auto greater = std::find_if(FontList.begin(), FontList.end(),
                                [kind](const TMyFont& font) { return font.Kind > kind; });
    // With no greater kind listed the font goes to the front, not the end.
    return greater == FontList.end() ? 0 : static_cast<std::size_t>(greater - FontList.begin());
}

void NoteKind(CodeKind kind) {
    // Kinds 16 and up are not recorded, so the shift stays inside the 16-bit mask.
    if (kind >= 16) return;  // outside the 16-bit set
    const auto bit = static_cast<std::uint16_t>(1u << kind);
    // A kind already present leaves UsedKindCount unchanged, so it counts distinct kinds.
    if (UsedKinds & bit) return;
    UsedKinds |= bit;
    ++UsedKindCount;
}

}  // namespace

std::int32_t RegisterFont(const std::string& name, CodeKind kind) {
    auto found = std::find_if(FontList.begin(), FontList.end(),
                              [&name](const TMyFont& font) { return font.Name == name; });
    if (found != FontList.end()) return static_cast<std::int32_t>(found - FontList.begin());

    TMyFont font;
    font.Name = name;
    font.UnicodeName = UnicodeFontName;
    font.IsUpper = IsUpperCaseFont(name, kind) ? 1 : 0;
    font.IsPair = IsPairTable(kind) ? 1 : 0;
    font.Kind = kind;

    // Example: with kinds 1 and 3 listed, a new kind 2 goes to index 1, and a new kind 5 goes to
    // index 0.
    const std::size_t position = InsertionPosition(kind);
    FontList.insert(FontList.begin() + static_cast<std::ptrdiff_t>(position), std::move(font));
    FontCount = static_cast<std::int32_t>(FontList.size());
    NoteKind(kind);
    return static_cast<std::int32_t>(position);
}

void ClearFontList() {
    FontList.clear();
    FontCount = 0;
}

}  // namespace tavilo

// The font list: each legacy font met while walking a document, registered once
// with the Unicode font that replaces it, plus the set of kinds met.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/CodeTables.h"

namespace tavilo {

struct TMyFont {
    std::string Name;         // as the document gives it
    std::string UnicodeName;  // UnicodeFontName when the font was registered
    std::int32_t Reserved = 0;
    std::uint8_t IsUpper = 0;  // IsUpperCaseFont of the name and kind
    std::uint8_t IsPair = 0;   // IsPairTable of the kind
    CodeKind Kind = 0;
};

extern std::vector<TMyFont> FontList;  // its length always equals FontCount
extern std::int32_t FontCount;
extern std::uint16_t UsedKinds;  // bit k for every kind k registered since last emptied
extern std::int32_t UsedKindCount;

// The index of the font named exactly so (case matters), registering it first
// when new. A new font goes before the first entry of a greater kind, or to the
// front when there is none; the list is therefore not sorted by kind. The index is
// valid until the next registration or clearing.
std::int32_t RegisterFont(const std::string& name, CodeKind kind);

// Empties the list. UsedKinds and UsedKindCount are left to the caller.
void ClearFontList();

}  // namespace tavilo

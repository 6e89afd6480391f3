/*
 * Orders directory siblings by name length first, then by case-folded UTF-16 units.
 */
#include "ole/storage/CompoundFileFormat.h"

namespace ole::cfb {

int CompareNames(std::u16string_view a, std::u16string_view b) {
    // So "ZZ" sorts before "AAA".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace ole::cfb

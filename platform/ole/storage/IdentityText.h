// The identity code page between 8-bit and UTF-16 text: byte b is U+00bb, and a unit
// above U+00FF narrows to "?". Stream names and 8-bit property strings use it.
#pragma once

#include <string>
#include <string_view>

namespace ole {

inline std::u16string WidenIdentity(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (unsigned char byte : text) wide.push_back(char16_t(byte));
    return wide;
}

inline std::string NarrowIdentity(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text) narrow.push_back(unit <= 0xFF ? char(unit) : '?');
    return narrow;
}

}  // namespace ole

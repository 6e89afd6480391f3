#include "engines/OfficeText.h"

#include <algorithm>
#include <iterator>

#include "conversion/Conversion.h"

namespace tavilo {

namespace {

// The letters of the Western code page for the bytes 0x80 to 0x9F; 0 where it has none.
constexpr char16_t kWesternLetters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::u16string CodesOfOfficeText(std::u16string_view text) {
    std::u16string codes(text);
    for (char16_t& unit : codes) {
        if (unit < 0x100) continue;
        const auto* at = std::find(std::begin(kWesternLetters), std::end(kWesternLetters), unit);
        if (at != std::end(kWesternLetters))
            unit = static_cast<char16_t>(0x80 + (at - std::begin(kWesternLetters)));
    }
    return codes;
}

std::u16string OfficeTextOfCodes(std::u16string_view codes) {
    std::u16string text(codes);
    for (char16_t& unit : text)
        if (unit >= 0x80 && unit <= 0x9F && kWesternLetters[unit - 0x80] != 0)
            unit = kWesternLetters[unit - 0x80];
    return text;
}

std::u16string ConvertOfficeText(std::u16string_view text, const std::string& fontName,
                                 CodeKind kind) {
    // The targets are Unicode: a unit 0x80..0x9F in the result is a code left as it was.
    return OfficeTextOfCodes(ConvertWideText(CodesOfOfficeText(text), fontName, kind));
}

}  // namespace tavilo

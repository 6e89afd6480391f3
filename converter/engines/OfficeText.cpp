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

// The bytes the Vietnamese code page reads otherwise than the Western one, with its
// letter or mark for each.
struct VietnameseLetter {
    char16_t byte;
    char16_t letter;
};
constexpr VietnameseLetter kVietnameseLetters[] = {
    {0xC3, 0x0102}, {0xCC, 0x0300}, {0xD0, 0x0110}, {0xD2, 0x0309}, {0xD5, 0x01A0},
    {0xDD, 0x01AF}, {0xDE, 0x0303}, {0xE3, 0x0103}, {0xEC, 0x0301}, {0xF0, 0x0111},
    {0xF2, 0x0323}, {0xF5, 0x01A1}, {0xFD, 0x01B0}, {0xFE, 0x20AB}};

// Bytes 0x80..0x9F the Western code page has letters for and the Vietnamese one has not.
bool IsUndefinedInVietnamese(char16_t byte) {
    return byte == 0x8A || byte == 0x8E || byte == 0x9A || byte == 0x9E;
}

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

std::u16string CodesOfVietnameseCodePage(std::u16string_view text) {
    std::u16string codes(text);
    for (char16_t& unit : codes) {
        const auto* at =
            std::find_if(std::begin(kVietnameseLetters), std::end(kVietnameseLetters),
                         [unit](const VietnameseLetter& v) { return v.letter == unit; });
        if (at != std::end(kVietnameseLetters)) unit = at->byte;
    }
    return codes;
}

std::u16string VietnameseCodePageOfCodes(std::u16string_view codes) {
    std::u16string text(codes);
    for (char16_t& unit : text) {
        const auto* at = std::find_if(std::begin(kVietnameseLetters), std::end(kVietnameseLetters),
                                      [unit](const VietnameseLetter& v) { return v.byte == unit; });
        if (at != std::end(kVietnameseLetters))
            unit = at->letter;
        else if (unit >= 0x80 && unit <= 0x9F && !IsUndefinedInVietnamese(unit))
            unit = OfficeTextOfCodes(std::u16string(1, unit)).front();
    }
    return text;
}

}  // namespace tavilo

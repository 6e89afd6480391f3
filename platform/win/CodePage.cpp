/*
 * Converts between byte strings and UTF-16 and folds ASCII letter case; the code-page and case
 * functions share one per-unit mapping helper, so their output has exactly as many units as their
 * input, while the UTF-8 ones hand off to the utf8 helpers in a display mode or a path mode.
 */
#include "win/CodePage.h"

#include <algorithm>

#include "win/Utf8.h"

namespace win {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
char16_t AsciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

template <typename Out, typename In, typename Map>
Out MapEach(In text, Map map) {
    // Sized to the input first, so transform writes one output unit per input unit.
    Out out(text.size(), 0);
    std::transform(text.begin(), text.end(), out.begin(), map);
    return out;
}

}  // namespace

std::u16string AnsiToWide(std::string_view bytes) {
    // Widening through unsigned char makes bytes 0x80..0xFF give U+0080..U+00FF rather than
    // sign-extended values.
    return MapEach<std::u16string>(
        bytes, [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
}

std::string WideToAnsi(std::u16string_view text) {
    // Example: U+00E9 becomes byte 0xE9, but U+20AC exceeds 0xFF and becomes '?', which no
    // conversion back restores.
    return MapEach<std::string>(text,
                                [](char16_t u) { return u <= 0xFF ? static_cast<char>(u) : '?'; });
}

std::u16string Utf8ToWide(std::string_view utf8) {
    return utf8::Decode(utf8, utf8::kDisplayUtf8);
}

std::string WideToUtf8(std::u16string_view text) {
    return utf8::Encode(text, utf8::kDisplayUtf8);
}

std::u16string PathToWide(std::string_view path) {
    return utf8::Decode(path, utf8::kFileNameUtf8);
}

std::string WideToPath(std::u16string_view path) {
    return utf8::Encode(path, utf8::kFileNameUtf8);
}

std::string LowerCase(std::string_view text) {
    return MapEach<std::string>(text, [](char c) { return AsciiLower(c); });
}
std::string UpperCase(std::string_view text) {
    return MapEach<std::string>(text, [](char c) { return AsciiUpper(c); });
}
std::u16string LowerCase(std::u16string_view text) {
    return MapEach<std::u16string>(text, [](char16_t c) { return AsciiLower(c); });
}
std::u16string UpperCase(std::u16string_view text) {
    return MapEach<std::u16string>(text, [](char16_t c) { return AsciiUpper(c); });
}

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Example: "abc" against "ABD" folds to c versus d and gives -1.
        const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // Equal up to the shorter length: the shorter sorts first, so "ab" precedes "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // The result views the caller's text and is valid only while that text is.
    return text;
}

}  // namespace win

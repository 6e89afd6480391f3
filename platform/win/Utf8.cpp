/*
 * Decodes UTF-8 through the header's ForEachUnit walker and encodes UTF-16 back to UTF-8 under the
 * same Policy. The appending Decode streams units into the caller's string. The value-returning
 * Decode and IsValid are thin wrappers over it or over the walker with a sink that does nothing.
 * Encode joins surrogate pairs, handles lone surrogates by policy, then hands each code point to
 * Append.
 */
#include "win/Utf8.h"

namespace win::utf8 {

namespace {

// Picks the byte count from the value's range. For example, U+00E9 gives 0xC0|0x03 = 0xC3, then
// 0x80|0x29 = 0xA9. A lone surrogate lands in the three-byte branch, which is how Keep writes it.
void Append(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

bool Decode(std::string_view bytes, std::u16string& out, Policy policy) {
    // Each input byte yields at most one unit (a four-byte sequence yields two), so bytes.size()
    // is an upper bound.
    out.reserve(out.size() + bytes.size());
    return ForEachUnit(bytes, policy, [&out](char16_t unit) { out += unit; });
}

std::u16string Decode(std::string_view bytes, Policy policy) {
    std::u16string out;
    if (!Decode(bytes, out, policy)) out.clear();
    return out;
}

bool IsValid(std::string_view bytes, Policy policy) {
    return ForEachUnit(bytes, policy, [](char16_t) {});
}

std::string Encode(std::u16string_view text, Policy policy) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        if (IsHighSurrogate(value) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(value) || IsLowSurrogate(value)) {
            // U+DC80..U+DCFF is exactly what Escape makes of a bad lead byte 0x80..0xFF, so this
            // turns an escaped file name back into its bytes.
            if (policy.loneSurrogates == LoneSurrogates::Unescape && value >= 0xDC80 &&
                value <= 0xDCFF) {
                out += static_cast<char>(value - 0xDC00);  // the byte it carries
                continue;
            }
            if (policy.loneSurrogates != LoneSurrogates::Keep) value = kReplacementCharacter;
        }
        Append(out, value);
    }
    return out;
}

}  // namespace win::utf8

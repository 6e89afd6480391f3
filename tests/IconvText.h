// Test support: text in a character set glibc's iconv knows, read as UTF-16 or written
// from it: the outside reader and writer of legacy code tables (TCVN5712-1, VISCII) and of the
// Western code page (CP1252).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "conversion/IconvOracle.h"

namespace tavilo_test {

inline std::u16string IconvToUtf16(const std::string& bytes, const char* charset) {
    const std::optional<std::u16string> text = tavilo::testing::DecodeWith(charset, bytes);
    EXPECT_TRUE(text.has_value()) << "iconv refuses the bytes as " << charset;
    return text.value_or(std::u16string());
}

inline std::string IconvFromUtf16(const std::u16string& text, const char* charset) {
    const std::optional<std::string> bytes = tavilo::testing::EncodeWith(charset, text);
    EXPECT_TRUE(bytes.has_value()) << "iconv cannot write the text in " << charset;
    return bytes.value_or(std::string());
}

// 8-bit bytes as the Office applications hold text typed in a legacy font: the Western
// code page's letters (0x8C is "\u0152"), and the five bytes that code page leaves
// undefined (which glibc refuses) as the units of the same value.
inline std::u16string AsHeldByOffice(const std::string& bytes) {
    std::u16string text;
    for (const char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        const bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        text += undefined ? std::u16string(1, c) : IconvToUtf16(std::string(1, byte), "CP1252");
    }
    return text;
}

}  // namespace tavilo_test

// Test support: text in a character set glibc's iconv knows, read as UTF-16: the outside
// reader of legacy code tables (TCVN5712-1, VISCII) and of the Western code page (CP1252).
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace tavilo_test {

inline std::u16string IconvToUtf16(const std::string& bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-16LE", charset);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    std::string in = bytes, out(bytes.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    std::u16string text;
    for (const char* p = out.data(); p < outPtr; p += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
    return text;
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

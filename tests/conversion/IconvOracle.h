// glibc iconv(3) as an independent oracle for the code tables.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavilo::testing {

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // The converted bytes, or nullopt when iconv refuses the input.
    std::optional<std::string> Convert(std::string_view input) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // fresh state for each call
        std::string output(input.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        if (iconv(cd_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

  private:
    iconv_t cd_;
};

inline std::u16string FromUtf16Le(const std::string& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

inline std::string ToUtf16Le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The text of 8-bit bytes in the given encoding, through iconv.
inline std::optional<std::u16string> DecodeWith(const char* encoding, std::string_view bytes) {
    Iconv cd("UTF-16LE", encoding);
    auto out = cd.Convert(bytes);
    if (!out) return std::nullopt;
    return FromUtf16Le(*out);
}

// The bytes of a text in the given encoding, through iconv.
inline std::optional<std::string> EncodeWith(const char* encoding, std::u16string_view text) {
    Iconv cd(encoding, "UTF-16LE");
    return cd.Convert(ToUtf16Le(text));
}

}  // namespace tavilo::testing

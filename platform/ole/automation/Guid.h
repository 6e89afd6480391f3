// Class and interface identifiers in their registry text form
// "{000208D5-0000-0000-C000-000000000046}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ole {

struct Guid {
    std::array<std::uint8_t, 16> bytes{};  // in text order

    // Braces required, hex digits of either case; nullopt for anything else.
    static constexpr std::optional<Guid> Parse(std::string_view text);
    // Parse for identifiers written in the code; a malformed text does not compile
    // in a constant expression and throws std::invalid_argument otherwise.
    static constexpr Guid Of(std::string_view text);

    std::string ToString() const;  // upper-case hex, with braces

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {

// Hex digit pairs per group of "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
inline constexpr std::array<int, 5> kGuidGroupBytes = {4, 2, 2, 2, 6};

constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace detail

constexpr std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    Guid guid;
    std::size_t pos = 1, byte = 0;
    for (std::size_t group = 0; group < detail::kGuidGroupBytes.size(); ++group) {
        if (group > 0 && text[pos++] != '-') return std::nullopt;
        for (int i = 0; i < detail::kGuidGroupBytes[group]; ++i, pos += 2) {
            const int high = detail::HexValue(text[pos]), low = detail::HexValue(text[pos + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            guid.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        }
    }
    return guid;
}

constexpr Guid Guid::Of(std::string_view text) {
    if (auto guid = Parse(text)) return *guid;
    throw std::invalid_argument("malformed identifier");
}

inline constexpr Guid IID_IUnknown = Guid::Of("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IDispatch = Guid::Of("{00020400-0000-0000-C000-000000000046}");

}  // namespace ole

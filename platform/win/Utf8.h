// UTF-8 reading and writing for the whole suite, under named policies.
//
// Every reader of UTF-8 walks the bytes with the same decoder; they differ in
// which sequences they accept and in what a sequence they do not accept does:
//
//   kStrictUtf8     the Unicode rules (shortest form only, no surrogates, at
//                   most U+10FFFF); a bad sequence refuses the whole text. For
//                   telling whether bytes are UTF-8 at all.
//   kDisplayUtf8    the Unicode rules; a bad sequence becomes U+FFFD and the
//                   reading goes on. For names and texts shown to the user.
//   kDocumentUtf8   the converter's reading of legacy documents: a byte of
//                   0x80 or more opens a three-byte sequence when its bit 0x20
//                   is set and a two-byte one otherwise, F0..F7 a four-byte
//                   one, and the value is kept to what the sequence's bits
//                   hold (so overlong forms and stray lead bytes 80..BF pass);
//                   every further byte must be 80..BF, a cut-off sequence or a
//                   value above U+10FFFF refuses the whole text. Writing keeps
//                   a lone surrogate as its three-byte form, so text read this
//                   way is written back byte for byte.
//   kFileNameUtf8   the Unicode rules; a byte no sequence accepts is carried as
//                   the lone surrogate U+DC00 plus the byte, and written back as
//                   that byte. For host file names, which are bytes: a name that
//                   is no UTF-8 (8-bit names as old archives leave them) still
//                   names its file after a trip through UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win::utf8 {

enum class Sequences : std::uint8_t {
    Strict,   // the Unicode rules
    Lenient,  // lead byte decides the length, bits decide the value (above)
};
enum class OnBadSequence : std::uint8_t {
    Fail,     // the whole text is refused
    Replace,  // U+FFFD for the bad lead byte, then on with the next byte
    Escape,   // U+DC00 plus the bad lead byte, then on with the next byte
};
enum class LoneSurrogates : std::uint8_t {
    Replace,   // written as U+FFFD
    Keep,      // written as their own three-byte form
    Unescape,  // U+DC80..U+DCFF written as the byte they carry, any other as U+FFFD
};

struct Policy {
    Sequences sequences;
    OnBadSequence onBadSequence;
    LoneSurrogates loneSurrogates;
};

inline constexpr Policy kStrictUtf8{Sequences::Strict, OnBadSequence::Fail,
                                    LoneSurrogates::Replace};
inline constexpr Policy kDisplayUtf8{Sequences::Strict, OnBadSequence::Replace,
                                     LoneSurrogates::Replace};
inline constexpr Policy kDocumentUtf8{Sequences::Lenient, OnBadSequence::Fail,
                                      LoneSurrogates::Keep};
inline constexpr Policy kFileNameUtf8{Sequences::Strict, OnBadSequence::Escape,
                                      LoneSurrogates::Unescape};

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

namespace detail {

// The code point of the sequence at bytes[i] and its length, or length 0 when
// the policy does not accept a sequence there.
struct Sequence {
    char32_t value = 0;
    std::size_t length = 0;
};

inline Sequence StrictSequence(std::string_view bytes, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return {};
    }
    if (bytes.size() - i < length || byte(1) < low || byte(1) > high) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {};
        value = (value << 6) | (byte(k) & 0x3F);
    }
    return {value, length};
}

inline Sequence LenientSequence(std::string_view bytes, std::size_t i) {
    const unsigned lead = static_cast<unsigned char>(bytes[i]);
    const bool fourBytes = (lead & 0xF8) == 0xF0;
    const std::size_t length = fourBytes ? 4 : (lead & 0x20) ? 3 : 2;
    if (bytes.size() - i < length) return {};
    char32_t value = lead & (fourBytes ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return {};
        value = (value << 6) | (next & 0x3F);
    }
    if (value > 0x10FFFF) return {};
    return {value, length};
}

template <class Emit>
void EmitUnits(char32_t value, Emit& emit) {
    if (value >= 0x10000) {
        value -= 0x10000;
        emit(static_cast<char16_t>(0xD800 + (value >> 10)));
        emit(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        emit(static_cast<char16_t>(value));
    }
}

}  // namespace detail

// Walks bytes under policy, handing each UTF-16 unit to emit(char16_t). False
// at the first bad sequence when the policy refuses such text (emit has then
// seen a prefix); true otherwise.
template <class Emit>
bool ForEachUnit(std::string_view bytes, Policy policy, Emit&& emit) {
    const bool strict = policy.sequences == Sequences::Strict;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            emit(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        const detail::Sequence s =
            strict ? detail::StrictSequence(bytes, i) : detail::LenientSequence(bytes, i);
        if (s.length == 0) {
            if (policy.onBadSequence == OnBadSequence::Fail) return false;
            emit(policy.onBadSequence == OnBadSequence::Escape
                     ? static_cast<char16_t>(0xDC00 + lead)
                     : kReplacementCharacter);
            ++i;
            continue;
        }
        detail::EmitUnits(s.value, emit);
        i += s.length;
    }
    return true;
}

// Appends the UTF-16 units of bytes to out; false when the policy refuses the
// text (out then holds an unspecified prefix).
bool Decode(std::string_view bytes, std::u16string& out, Policy policy);
// The UTF-16 text of bytes; for a policy that refuses text, empty when refused.
std::u16string Decode(std::string_view bytes, Policy policy);
// Whether the policy accepts bytes as UTF-8.
bool IsValid(std::string_view bytes, Policy policy);
// The UTF-8 form of text: a surrogate pair becomes one four-byte sequence, a
// lone surrogate what the policy says.
std::string Encode(std::u16string_view text, Policy policy);

}  // namespace win::utf8

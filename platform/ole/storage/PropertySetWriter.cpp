/*
 * Builds a property set stream with a single section. BuildPropertySetStream adds the code page
 * property to a copy of the caller's values. It then lays out the section: an 8-byte size and
 * count header, an 8-byte id/offset entry per property, and the encoded values after that. Finally
 * it puts the stream header and the one section's identifier and offset in front. EncodeValue
 * writes each variant value as a 4-byte type tag and a little-endian payload padded to 4 bytes,
 * and uses AppendString for byte strings.
 */
#include <type_traits>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/PropertySet.h"

namespace ole {

using bytes::AppendLE;
using bytes::PadTo;
using bytes::PutLE;

namespace {

// Windows NT 6 as the writing system; readers do not look at it.
constexpr std::uint32_t kSystemIdentifier = 0x00020006;

void AppendString(std::string& out, const std::string& text, std::uint16_t codePage) {
    if (codePage == kCodePageUtf16) {
        // In UTF-16 the count is in bytes and includes the terminator, so "ab" gives 6. Each byte
        // becomes one 16-bit unit as it stands, with no decoding.
        AppendLE(out, 2 * (text.size() + 1), 4);
        for (unsigned char byte : text) AppendLE(out, byte, 2);
        AppendLE(out, 0, 2);
    } else {
        // The count includes the terminating NUL, so "ab" gives 3.
        AppendLE(out, text.size() + 1, 4);
        out.append(text);
        out.push_back('\0');
    }
}

std::string EncodeValue(const PropertyValue& value, std::uint16_t codePage) {
    std::string out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int16_t>) {
                AppendLE(out, VT_I2, 4);
                AppendLE(out, static_cast<std::uint16_t>(v), 2);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                AppendLE(out, VT_I4, 4);
                AppendLE(out, static_cast<std::uint32_t>(v), 4);
            } else if constexpr (std::is_same_v<T, bool>) {
                AppendLE(out, VT_BOOL, 4);
                // True is written as 0xFFFF and false as 0, each in 2 bytes.
                AppendLE(out, v ? 0xFFFF : 0, 2);
            } else if constexpr (std::is_same_v<T, std::string>) {
                AppendLE(out, VT_LPSTR, 4);
                AppendString(out, v, codePage);
            } else if constexpr (std::is_same_v<T, std::u16string>) {
                AppendLE(out, VT_LPWSTR, 4);
                // This count is in characters including the terminator, not in bytes as for the
                // UTF-16 byte strings above.
                AppendLE(out, v.size() + 1, 4);
                for (char16_t unit : v) AppendLE(out, unit, 2);
                AppendLE(out, 0, 2);
            } else {
                // Every type not matched above lands here and is written as 8 bytes from its value
                // member.
                AppendLE(out, VT_FILETIME, 4);
                AppendLE(out, v.value, 8);
            }
        },
        value);
    // Each value takes a multiple of 4 bytes, so the offset of the next value stays 4-aligned.
    PadTo(out, 4);
    return out;
}

}  // namespace

std::string BuildPropertySetStream(const Fmtid& fmtid,
                                   const std::map<std::uint32_t, PropertyValue>& values,
                                   std::uint16_t codePage) {
    // The caller's map stays untouched, and the assignment below overrides any code page entry it
    // holds. std::map iterates ids in ascending order, so the table comes out sorted.
    std::map<std::uint32_t, PropertyValue> all = values;
    all[kCodePageProperty] = static_cast<std::int16_t>(codePage);

    // Two caller values plus the code page give 8 + 8 * 3 = 32 bytes before the first value.
    std::string section(8 + 8 * all.size(), '\0');
    std::size_t slot = 8;
    for (const auto& [id, value] : all) {
        PutLE(section, slot, id, 4);
        // The offset is the section's size before the append, so it points at the value about to
        // be written, relative to the section start.
        PutLE(section, slot + 4, section.size(), 4);
        section.append(EncodeValue(value, codePage));
        slot += 8;
    }
    // Size and count can only be filled in once every value has been appended.
    PutLE(section, 0, section.size(), 4);
    PutLE(section, 4, all.size(), 4);

    std::string out;
    AppendLE(out, 0xFFFE, 2);
    AppendLE(out, 0, 2);
    AppendLE(out, kSystemIdentifier, 4);
    out.append(16, '\0');  // class id
    AppendLE(out, 1, 4);   // one section
    out.append(fmtid.begin(), fmtid.end());
    // The section offset counts this field itself: 2 + 2 + 4 + 16 + 4 + 16 = 44 bytes so far, plus
    // 4 gives 48.
    AppendLE(out, out.size() + 4, 4);
    out.append(section);
    return out;
}

}  // namespace ole

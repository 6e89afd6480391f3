/*
 * Reads property-set streams: ReadPropertySection checks the byte order mark and section count and
 * hands the first section with a matching FMTID to ReadSection. That reads the code page first,
 * since it decides how VT_LPSTR decodes, then every other property through ReadValue, leaving out
 * types it returns nullopt for. Ranges checked here throw StorageError through Malformed.
 */
#include "ole/storage/PropertySet.h"

#include <algorithm>

#include "ole/storage/ByteOrder.h"
#include "ole/storage/CompoundFile.h"
#include "ole/storage/IdentityText.h"

namespace ole {

using bytes::U16;
using bytes::U32;
using bytes::U64;

namespace {

constexpr std::uint16_t kByteOrderMark = 0xFFFE;
constexpr std::size_t kStreamHeaderSize = 28;  // byte order .. number of sections
constexpr std::size_t kSectionEntrySize = 20;  // FMTID and offset
constexpr std::uint32_t kDictionaryProperty = 0;

[[noreturn]] void Malformed() {
    throw StorageError("not a valid property set");
}

// Offset is checked first so data.size() - offset cannot wrap; offset 10 and size 5 on 12 bytes
// throws.
std::string_view Slice(std::string_view data, std::uint64_t offset, std::uint64_t size) {
    if (offset > data.size() || size > data.size() - offset) Malformed();
    return data.substr(offset, size);
}

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Stops at the first zero unit; an odd trailing byte is ignored.
std::u16string Utf16Units(std::string_view raw) {
    std::u16string units;
    units.reserve(raw.size() / 2);
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const char16_t unit = U16(raw, i);
        if (unit == 0) break;
        units.push_back(unit);
    }
    return units;
}

std::optional<PropertyValue> ReadValue(std::string_view section, std::uint32_t offset,
                                       std::uint16_t codePage) {
    // Two padding bytes follow the type, so the value starts at offset + 4.
    const std::uint16_t type = U16(section, offset);
    const std::uint64_t body = std::uint64_t(offset) + 4;
    switch (type) {
        case VT_I2:
            return static_cast<std::int16_t>(U16(section, body));
        case VT_I4:
            return static_cast<std::int32_t>(U32(section, body));
        case VT_BOOL:
            return U16(section, body) != 0;
        case VT_FILETIME:
            return FileTime{U64(section, body)};
        // The count is in bytes; under code page 1200 they are UTF-16 units narrowed with "?"
        // above U+00FF, otherwise text cut at the first NUL.
        case VT_LPSTR: {
            const std::string_view raw = Slice(section, body + 4, U32(section, body));
            if (codePage == kCodePageUtf16) return NarrowIdentity(Utf16Units(raw));
            return std::string(UpToNul(raw));
        }
        case VT_LPWSTR: {
            // This count is in units, two bytes each.
            const std::uint64_t units = U32(section, body);
            return Utf16Units(Slice(section, body + 4, units * 2));
        }
        default:
            return std::nullopt;  // a type the suite does not use
    }
}

PropertySection ReadSection(std::string_view stream, std::uint32_t offset) {
    const std::uint32_t declaredSize = U32(stream, offset);
    const std::string_view section = Slice(stream, offset, declaredSize);
    const std::uint32_t count = U32(section, 4);
    // Id/offset pairs of 8 bytes must fit after size and count: a 48-byte section allows 5.
    if (count > (section.size() - 8) / 8) Malformed();

    auto idAt = [&](std::uint32_t i) { return U32(section, 8 + 8 * std::uint64_t(i)); };
    auto offsetAt = [&](std::uint32_t i) { return U32(section, 12 + 8 * std::uint64_t(i)); };

    PropertySection result;
    // The code page decides how 8-bit strings read, so it comes first.
    for (std::uint32_t i = 0; i < count; ++i) {
        // With several VT_I2 code page entries the last wins; casting to uint16 restores values
        // above 32767.
        if (idAt(i) != kCodePageProperty) continue;
        const auto value = ReadValue(section, offsetAt(i), 0);
        if (value && std::holds_alternative<std::int16_t>(*value))
            result.codePage = static_cast<std::uint16_t>(std::get<std::int16_t>(*value));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = idAt(i);
        // The dictionary is skipped; a repeated id keeps its last value.
        if (id == kCodePageProperty || id == kDictionaryProperty) continue;
        if (auto value = ReadValue(section, offsetAt(i), result.codePage))
            result.values[id] = std::move(*value);
    }
    return result;
}

}  // namespace

const PropertyValue* PropertySection::Find(std::uint32_t id) const {
    const auto it = values.find(id);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<PropertySection> ReadPropertySection(std::string_view stream, const Fmtid& fmtid) {
    if (stream.size() < kStreamHeaderSize || U16(stream, 0) != kByteOrderMark) Malformed();
    const std::uint32_t sections = U32(stream, 24);
    // Each entry is a 16-byte FMTID and a 4-byte offset: a 68-byte stream lists at most 2.
    if (sections > (stream.size() - kStreamHeaderSize) / kSectionEntrySize) Malformed();
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t at = kStreamHeaderSize + kSectionEntrySize * i;
        if (!std::equal(fmtid.begin(), fmtid.end(), stream.begin() + at,
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
            continue;
        // The offset at byte 16 of the entry counts from the start of the stream.
        return ReadSection(stream, U32(stream, at + 16));
    }
    return std::nullopt;
}

std::optional<PropertySection> ReadSummaryInformation(const CompoundFile& file) {
    // A missing stream gives nullopt, but a malformed one throws.
    const auto stream = file.ReadStream(kSummaryInformationStream);
    if (!stream) return std::nullopt;
    return ReadPropertySection(*stream, kSummaryInformationFmtid);
}

}  // namespace ole

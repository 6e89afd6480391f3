// Property-set streams: the generic section reader and writer, and the
// SummaryInformation set of a compound file.
//
// Reading keeps the value types the suite uses (VT_I2, VT_I4, VT_BOOL, VT_LPSTR,
// VT_LPWSTR, VT_FILETIME) and skips any other type. Property 1 is the code page: with
// 1200 the 8-bit strings (VT_LPSTR) are stored as UTF-16 and come back narrowed
// through the identity code page, so a VT_LPSTR value is always a std::string.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ole/storage/StorageError.h"

namespace ole {

class CompoundFile;

using Fmtid = std::array<std::uint8_t, 16>;  // a GUID in its stored byte order

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
inline constexpr Fmtid kSummaryInformationFmtid{0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
inline constexpr std::string_view kSummaryInformationStream{"\x05SummaryInformation"};

// Value types by their VARTYPE numbers.
enum VarType : std::uint16_t {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BOOL = 11,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
};

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FileTime {
    std::uint64_t value = 0;
    bool operator==(const FileTime&) const = default;
};

// The alternative held tells the stored type: int16_t VT_I2, int32_t VT_I4, bool
// VT_BOOL, std::string VT_LPSTR, std::u16string VT_LPWSTR, FileTime VT_FILETIME.
using PropertyValue =
    std::variant<std::int16_t, std::int32_t, bool, std::string, std::u16string, FileTime>;

inline constexpr std::uint32_t kCodePageProperty = 1;
inline constexpr std::uint16_t kCodePageUtf16 = 1200;
inline constexpr std::uint16_t kCodePageLatin1 = 1252;

struct PropertySection {
    std::uint16_t codePage = 0;                     // 0 when the section has no code page property
    std::map<std::uint32_t, PropertyValue> values;  // by property id, code page excluded

    const PropertyValue* Find(std::uint32_t id) const;
};

// The section named fmtid in a property-set stream; nullopt when the stream has no
// such section. Throws StorageError when the stream is malformed.
std::optional<PropertySection> ReadPropertySection(std::string_view stream, const Fmtid& fmtid);

// A property-set stream of one section holding the code page and the values.
std::string BuildPropertySetStream(const Fmtid& fmtid,
                                   const std::map<std::uint32_t, PropertyValue>& values,
                                   std::uint16_t codePage = kCodePageLatin1);

// The SummaryInformation section of a compound file; nullopt when the file has no
// such stream or section. Throws StorageError when it is malformed.
std::optional<PropertySection> ReadSummaryInformation(const CompoundFile& file);

}  // namespace ole

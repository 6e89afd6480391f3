// Constants of the compound file format shared by the reader and the writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ole::cfb {

inline constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// Special sector numbers.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::uint32_t kHeaderSize = 512;
inline constexpr std::uint32_t kHeaderDifatEntries = 109;
inline constexpr std::uint32_t kDirEntrySize = 128;
inline constexpr std::uint32_t kMiniSectorShift = 6;
inline constexpr std::uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
// Streams shorter than this live in the mini stream.
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
// A name holds at most 31 UTF-16 units plus its terminator.
inline constexpr std::size_t kMaxNameUnits = 31;

// Header field offsets.
namespace header {
inline constexpr unsigned kMinorVersion = 24;
inline constexpr unsigned kMajorVersion = 26;
inline constexpr unsigned kByteOrder = 28;
inline constexpr unsigned kSectorShift = 30;
inline constexpr unsigned kMiniSectorShift = 32;
inline constexpr unsigned kDirSectorCount = 40;
inline constexpr unsigned kFatSectorCount = 44;
inline constexpr unsigned kFirstDirSector = 48;
inline constexpr unsigned kMiniStreamCutoff = 56;
inline constexpr unsigned kFirstMiniFatSector = 60;
inline constexpr unsigned kMiniFatSectorCount = 64;
inline constexpr unsigned kFirstDifatSector = 68;
inline constexpr unsigned kDifatSectorCount = 72;
inline constexpr unsigned kDifat = 76;
}  // namespace header

// Directory entry field offsets.
namespace entry {
inline constexpr unsigned kName = 0;
inline constexpr unsigned kNameLength = 64;
inline constexpr unsigned kType = 66;
inline constexpr unsigned kColor = 67;
inline constexpr unsigned kLeft = 68;
inline constexpr unsigned kRight = 72;
inline constexpr unsigned kChild = 76;
inline constexpr unsigned kClassId = 80;  // 16 bytes
inline constexpr unsigned kCreated = 100;
inline constexpr unsigned kModified = 108;
inline constexpr unsigned kStartSector = 116;
inline constexpr unsigned kSize = 120;
}  // namespace entry

enum class EntryType : std::uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

inline constexpr std::uint16_t kByteOrderMark = 0xFFFE;
inline constexpr std::uint16_t kMinorVersionValue = 0x003E;

// Case folding of names: A-Z only, so the order never depends on a locale.
inline char16_t FoldCase(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') ? char16_t(unit - u'a' + u'A') : unit;
}

// The order of siblings in a directory tree: shorter names first, then unit by unit
// after case folding. Negative, zero or positive like strcmp.
int CompareNames(std::u16string_view a, std::u16string_view b);

}  // namespace ole::cfb

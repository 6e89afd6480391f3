// Little-endian reads and writes on byte strings. Reads are bounds-checked and throw
// StorageError, so parsers can index untrusted data without checking twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ole/storage/StorageError.h"

namespace ole::bytes {

inline std::uint64_t ReadLE(std::string_view data, std::uint64_t offset, unsigned width) {
    // Testing offset first keeps size - offset from wrapping. With 10 bytes, offset 8 and width 4,
    // only 2 bytes remain, so it throws. width must be at most 8.
    if (offset > data.size() || data.size() - offset < width) throw StorageError();
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(data[offset + i])) << (8 * i);
    return value;
}

inline std::uint16_t U16(std::string_view data, std::uint64_t offset) {
    return static_cast<std::uint16_t>(ReadLE(data, offset, 2));
}
inline std::uint32_t U32(std::string_view data, std::uint64_t offset) {
    return static_cast<std::uint32_t>(ReadLE(data, offset, 4));
}
inline std::uint64_t U64(std::string_view data, std::uint64_t offset) {
    return ReadLE(data, offset, 8);
}

inline void AppendLE(std::string& out, std::uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutLE(std::string& out, std::size_t offset, std::uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i)
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PadTo(std::string& out, std::size_t multiple) {
    // Appends zeros up to the next multiple: size 5 with multiple 4 adds 3, and size 8 adds none.
    // multiple must not be 0.
    out.append((multiple - out.size() % multiple) % multiple, '\0');
}

}  // namespace ole::bytes

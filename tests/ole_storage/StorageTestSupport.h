// Helpers shared by the storage tests: fixtures described as plain data, and the
// independent reader (python3-olefile) run over a file we wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ole/storage/PropertySet.h"

namespace ole::testing {

struct StreamSpec {
    std::string path;  // "/"-separated, 8-bit names
    std::string data;
};

struct FileSpec {
    int version = 3;
    std::vector<std::string> storages;  // storages that may stay empty
    std::vector<StreamSpec> streams;
    std::map<std::uint32_t, PropertyValue> summary;  // written when not empty
    std::uint16_t codePage = kCodePageLatin1;
};

std::string Build(const FileSpec& plan);

// Deterministic bytes that differ from sector to sector.
std::string Pattern(std::size_t size, unsigned seed);

std::uint32_t Crc32(std::string_view data);
std::string Hex(std::string_view bytes);

// The listing olefile_dump.py prints for a file built from plan.
std::string ExpectedOlefileListing(const FileSpec& plan);
// Writes bytes to a temporary file and returns what olefile_dump.py prints for it.
std::string OlefileListing(const std::string& bytes);

}  // namespace ole::testing

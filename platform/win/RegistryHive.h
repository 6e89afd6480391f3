// Internal to platform/win: one registry hive in memory, and its file form.
//
// A hive file is a regf file read and written through libhivex. The store
// (RegistryStore.cpp) loads a hive into a HiveKey tree, changes the tree and
// writes it out whole into a fresh file, which keeps the file compact: libhivex
// never reuses the space of replaced values, so editing a file in place would make
// it grow with every write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::detail {

struct HiveValue {
    std::u16string name;  // "" is the key's default value
    std::uint32_t type = 0;
    std::string data;  // the bytes as stored (strings are UTF-16LE with a terminator)
};

// A key with its subkeys and values. Names keep the case they were created with and
// are compared ignoring the case of A-Z; values keep the order they were first set in.
struct HiveKey {
    std::u16string name;
    std::vector<HiveKey> subkeys;
    std::vector<HiveValue> values;

    HiveKey* FindSubkey(std::u16string_view subkeyName);
    const HiveKey* FindSubkey(std::u16string_view subkeyName) const;
    HiveValue* FindValue(std::u16string_view valueName);
    const HiveValue* FindValue(std::u16string_view valueName) const;
    // Sets a value: a value of the same name keeps its place, a new one goes last.
    void SetValue(HiveValue value);
    bool DeleteValue(std::u16string_view valueName);
    bool DeleteSubkey(std::u16string_view subkeyName);
};

// String data as stored: 8-bit text widened through the ANSI code page to UTF-16LE,
// ending in a NUL (added when the text lacks one), and back.
std::string AnsiToStoredString(std::string_view text);
std::string StoredStringToAnsi(std::string_view bytes);

// The bytes of a valid hive with an empty root key (libhivex cannot make one).
std::string EmptyHiveImage();

// Reads a hive file; nullopt when it is not a hive libhivex can read.
std::optional<HiveKey> ReadHiveFile(const std::filesystem::path& file);

// Writes the tree as a new hive file at file (which is created or replaced) and
// flushes it to disk; false on failure (the file may then be incomplete).
bool WriteHiveFile(const std::filesystem::path& file, const HiveKey& root);

}  // namespace win::detail

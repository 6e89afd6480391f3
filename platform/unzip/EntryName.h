// Internal to the unzip component: the checks an entry name of an untrusted
// archive passes before anything is written for it.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace unzip::detail {

struct EntryPath {
    std::vector<std::string> names;  // folders from the top, then the entry's own name
    bool isFolder = false;           // the name ended with a separator
};

// The entry's path below the destination, or the reason it is refused: a rooted
// name, "..", an empty name or component, a drive letter or any other character
// Windows forbids in names, a reserved device name (CON, NUL, COM1, ...), or a
// name ending in a dot or blank (Windows would fold it into another name). Both
// "/" and "\" separate names; "." components are dropped.
std::variant<EntryPath, std::string> CheckEntryName(std::string_view name);

}  // namespace unzip::detail

// Internal to platform/win: finding a folder entry by a name spelled with any
// A-Z case. Not for use outside this folder.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace win::detail {

// The name of the entry of the host folder whose name equals name ignoring A-Z
// case; the first in byte order when the host holds several spellings, so the
// answer does not depend on the order the folder lists them in. nullopt when there
// is none or the folder cannot be read. folderStatus: the folder's status (links
// followed) when the caller has just taken it, which spares taking it again.
std::optional<std::string> FindEntryIgnoringCase(std::string_view folder, std::string_view name,
                                                 const struct stat* folderStatus = nullptr);

// True when the host folder holds an entry whose name equals name ignoring A-Z
// case but is spelled otherwise. False when the folder cannot be read.
bool HasOtherSpelling(std::string_view folder, std::string_view name);

}  // namespace win::detail

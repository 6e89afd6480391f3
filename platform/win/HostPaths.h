// Internal to platform/win: resolution helpers shared by the path, file and
// process code. Not for use outside this folder.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/Paths.h"

namespace win::detail {

// The current drive map (see MappedDrives), shared rather than copied.
std::shared_ptr<const std::vector<Drive>> CurrentDrives();

// The path with every link and "."/".." resolved as far as it exists, without a
// trailing "/"; lexically normal when it cannot be resolved.
std::filesystem::path Canonical(const std::filesystem::path& path);

// True when path equals root or lies below it, compared component by component.
bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& root);

// Records the error of the current call for GetLastError().
void SetLastError(unsigned error);

// ToHostPath, with ERROR_PATH_NOT_FOUND or ERROR_INVALID_NAME recorded on failure.
std::optional<std::filesystem::path> Resolve(std::string_view windowsPath);

// A resolved path with what resolving it learnt of its entry, so that the first
// look at the entry costs no further path walk.
struct ResolvedPath {
    enum class Entry { Unknown, Exists, Missing };
    std::filesystem::path host;
    Entry entry = Entry::Unknown;
    struct stat st {};      // the entry's status, links followed, when it Exists
    bool linkFree = false;  // no symbolic link on the way, the entry itself included
};
// Resolve, keeping what was learnt of the entry.
std::optional<ResolvedPath> ResolveEntry(std::string_view windowsPath);

// ToWindowsPath against a drive map already read.
std::optional<std::string> ToWindowsPath(const std::vector<Drive>& drives,
                                         const std::filesystem::path& hostPath);

// True when the host path is the root folder of a mapped drive.
bool IsDriveRoot(const std::filesystem::path& hostPath);

}  // namespace win::detail

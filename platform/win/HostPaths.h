// Internal to platform/win: resolution helpers shared by the path, file and
// process code. Not for use outside this folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Paths.h"

namespace win::detail {

// Records the error of the current call for GetLastError().
void SetLastError(unsigned error);

// ToHostPath, with ERROR_PATH_NOT_FOUND or ERROR_INVALID_NAME recorded on failure.
std::optional<std::filesystem::path> Resolve(std::string_view windowsPath);

// ToWindowsPath against a drive map already read.
std::optional<std::string> ToWindowsPath(const std::vector<Drive>& drives,
                                         const std::filesystem::path& hostPath);

// True when the host path is the root folder of a mapped drive.
bool IsDriveRoot(const std::filesystem::path& hostPath);

}  // namespace win::detail

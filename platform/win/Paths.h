// Windows drive paths mapped onto host folders.
//
// The suite works with Windows paths ("C:\Tavilo\", "d:\docs\a.doc"); this layer
// maps each drive letter to a host folder. The map comes from TAVILO_DRIVES, for
// example "C=/srv/c;H=/home/me", looked at on every call so that tests can point it
// at a temporary folder (the parsed map is kept while its text stays the same and no
// root is reached through a symbolic link). Unset, C: is
// $XDG_DATA_HOME/tavilo/drive_c (created on first use with WINDOWS\, WINDOWS\Fonts\ and
// WINDOWS\Temp\) and H: is $HOME.
//
// Names resolve case-insensitively (A-Z/a-z only), component by component: an
// existing entry keeps its own case, a missing one takes the case given. Relative
// paths ("docs\a.doc"), drive-relative paths ("c:a.doc") and UNC paths
// ("\\server\share") are not drive paths and never resolve; neither does a host
// path outside every mapped drive.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

struct Drive {
    char letter = 'C';               // upper case
    std::filesystem::path hostRoot;  // absolute host folder
};

// The current drive map, in letter order, each root made canonical. Malformed
// entries of TAVILO_DRIVES are skipped (the first entry of a letter wins); an unset
// or empty variable gives the defaults.
std::vector<Drive> MappedDrives();

// True for "X:" and "X:\..." (also with "/" as separator) where X is a letter.
bool IsDrivePath(std::string_view path);

// The host path of a Windows drive path, or nullopt when the path is not a drive
// path, its drive is not mapped, a name holds a character Windows forbids, or a
// symbolic link leads out of every drive (also one whose target is not made yet).
// "." and ".." are folded lexically and never climb above the drive root.
std::optional<std::filesystem::path> ToHostPath(std::string_view windowsPath);

// The Windows path ("C:\dir\name") of a host path that lies under a mapped drive,
// or nullopt when it lies outside every drive. The drive root gives "C:\".
std::optional<std::string> ToWindowsPath(const std::filesystem::path& hostPath);

// String helpers in the way the system uses them; they never touch the disk.
// "\" and ":" end the folder part, as on Windows.

// "c:" for "c:\docs\a.doc" (letter case kept); "" for relative and UNC paths.
std::string ExtractFileDrive(std::string_view path);
// Everything up to and including the last "\" or ":"; "" when there is none.
std::string ExtractFilePath(std::string_view path);
// Everything after the last "\" or ":".
std::string ExtractFileName(std::string_view path);
// The extension of the file name with its dot ("a.b\c" has none); "" when none.
std::string ExtractFileExt(std::string_view path);
// The path with "\" appended unless it already ends in "\" ("" gives "\").
std::string IncludeTrailingBackslash(std::string_view path);

// The system's temporary folder "C:\WINDOWS\Temp\" (with its "\"), created on the
// mapped C: when missing.
std::string TempFolder();
// The Windows folder "C:\WINDOWS" (no trailing "\"), created when missing.
std::string WindowsFolder();

}  // namespace win

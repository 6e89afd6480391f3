/*
 * Keeps path string helpers that split at the last "\" or ":" without touching the disk, and
 * converts between Windows and host paths. Host-to-Windows conversion canonicalises the host path,
 * picks the mapped drive whose root holds it most deeply and rebuilds the Windows path from the
 * remaining components.
 */
#include "win/Paths.h"

#include <algorithm>

#include "win/Files.h"
#include "win/HostPaths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

bool IsLetter(char c) {
    // ASCII letters only; locale-dependent letters never form a drive.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Index of the last "\" or ":" in path, or npos.
std::size_t LastDelimiter(std::string_view path) {
    return path.find_last_of("\\:");
}

}  // namespace

bool IsDrivePath(std::string_view path) {
    // "C:" and "c:/x" pass; "C:x" (drive-relative) and "\\server" fail.
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

std::optional<fs::path> ToHostPath(std::string_view windowsPath) {
    return detail::Resolve(windowsPath);
}

std::optional<std::string> ToWindowsPath(const fs::path& hostPath) {
    return detail::ToWindowsPath(*detail::CurrentDrives(), hostPath);
}

std::string ExtractFileDrive(std::string_view path) {
    return IsDrivePath(path) ? std::string(path.substr(0, 2)) : std::string();
}

std::string ExtractFilePath(std::string_view path) {
    const std::size_t at = LastDelimiter(path);
    // "c:\docs\a.doc" gives "c:\docs\"; "c:a.doc" gives "c:".
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileName(std::string_view path) {
    const std::size_t at = LastDelimiter(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    // The dot is searched in the name only, so "a.tar.gz" gives ".gz".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '\\') result += '\\';
    return result;
}

std::string TempFolder() {
    // A folder that cannot be made shows up when a file is written into it.
    (void)ForceDirectories("C:\\WINDOWS\\Temp");
    return "C:\\WINDOWS\\Temp\\";
}

std::string WindowsFolder() {
    (void)ForceDirectories("C:\\WINDOWS");
    return "C:\\WINDOWS";
}

namespace detail {

bool IsUnder(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    // Whole components are compared, so root "/srv/c" holds "/srv/c/x" but not "/srv/cc"; a path
    // equal to the root counts as under it.
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // trailing "/" of a root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

std::optional<std::string> ToWindowsPath(const std::vector<Drive>& drives,
                                         const fs::path& hostPath) {
    const fs::path canonical = Canonical(fs::absolute(hostPath));
    const Drive* best = nullptr;
    for (const Drive& d : drives) {
        // The longest root wins: with C=/srv and D=/srv/d, "/srv/d/x" becomes "D:\x".
        const bool longer = !best || d.hostRoot.native().size() > best->hostRoot.native().size();
        if (IsUnder(canonical, d.hostRoot) && longer) best = &d;
    }
    if (!best) return std::nullopt;
    std::string result{best->letter, ':', '\\'};
    const fs::path relative = canonical.lexically_relative(best->hostRoot);
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        // A host name holding "\" cannot be one Windows name.
        if (name.find('\\') != std::string::npos) return std::nullopt;
        // Skips the separator right after "C:\"; the root itself yields "C:\".
        if (result.back() != '\\') result += '\\';
        result += name;
    }
    return result;
}

bool IsDriveRoot(const fs::path& hostPath) {
    const auto drives = CurrentDrives();
    // Roots are canonical, so the exact spelling needs no look at the disk; any
    // other spelling may still reach a root through a link.
    const bool spelledAsRoot = std::any_of(drives->begin(), drives->end(),
                                           [&](const Drive& d) { return hostPath == d.hostRoot; });
    if (spelledAsRoot) return true;
    // Canonicalising follows links, so another spelling reaching a root is caught.
    const fs::path canonical = Canonical(hostPath);
    return std::any_of(drives->begin(), drives->end(),
                       [&](const Drive& d) { return canonical == d.hostRoot; });
}

}  // namespace detail

}  // namespace win

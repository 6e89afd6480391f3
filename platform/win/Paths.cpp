#include "Paths.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "CodePage.h"
#include "Files.h"
#include "HostPaths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}
char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec) canonical = path.lexically_normal();
    if (!canonical.has_filename() && canonical != canonical.root_path())
        canonical = canonical.parent_path();
    return canonical;
}

std::string EnvOr(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : fallback;
}

std::vector<Drive> DefaultDrives() {
    const std::string home = EnvOr("HOME", "/");
    const fs::path dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
    const fs::path driveC = dataHome / "tavilo" / "drive_c";
    std::error_code ec;
    fs::create_directories(driveC / "WINDOWS" / "Fonts", ec);
    fs::create_directories(driveC / "WINDOWS" / "Temp", ec);
    return {{'C', Canonical(driveC)}, {'H', Canonical(home)}};
}

// "C=/srv/c;H=/home/me": letter, "=", absolute host folder; entries split by ";".
std::vector<Drive> ParseDriveMap(std::string_view mapText) {
    std::vector<Drive> drives;
    while (!mapText.empty()) {
        const std::size_t end = std::min(mapText.find(';'), mapText.size());
        const std::string_view entry = mapText.substr(0, end);
        mapText.remove_prefix(std::min(end + 1, mapText.size()));
        if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') continue;
        const char letter = UpperLetter(entry[0]);
        const bool known = std::any_of(drives.begin(), drives.end(),
                                       [&](const Drive& d) { return d.letter == letter; });
        if (!known) drives.push_back({letter, Canonical(fs::path(entry.substr(2)))});
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

// Characters that Windows does not allow inside a name.
bool IsValidComponent(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
}

// The entry of folder whose name equals name ignoring A-Z case: the exact name when
// it exists, else the first case-insensitive match in byte order (deterministic when
// the host holds several spellings).
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameText(entry, name) && (!best || entry < *best)) best = std::move(entry);
    }
    return best;
}

// Splits the part after "X:" into components, folding "." and "..".
std::optional<std::vector<std::string>> SplitComponents(std::string_view rest) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (!IsValidComponent(part)) return std::nullopt;
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool IsUnder(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // trailing "/" of a root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

const Drive* FindDrive(const std::vector<Drive>& drives, char letter) {
    auto it = std::find_if(drives.begin(), drives.end(),
                           [&](const Drive& d) { return d.letter == UpperLetter(letter); });
    return it == drives.end() ? nullptr : &*it;
}

// Index of the last "\" or ":" in path, or npos.
std::size_t LastDelimiter(std::string_view path) {
    return path.find_last_of("\\:");
}

}  // namespace

std::vector<Drive> MappedDrives() {
    const char* mapText = std::getenv("TAVILO_DRIVES");
    if (!mapText || !*mapText) return DefaultDrives();
    return ParseDriveMap(mapText);
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':' &&
           (path.size() == 2 || IsSeparator(path[2]));
}

std::optional<fs::path> ToHostPath(std::string_view windowsPath) {
    return detail::Resolve(windowsPath);
}

std::optional<std::string> ToWindowsPath(const fs::path& hostPath) {
    return detail::ToWindowsPath(MappedDrives(), hostPath);
}

std::string ExtractFileDrive(std::string_view path) {
    return IsDrivePath(path) ? std::string(path.substr(0, 2)) : std::string();
}

std::string ExtractFilePath(std::string_view path) {
    const std::size_t at = LastDelimiter(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileName(std::string_view path) {
    const std::size_t at = LastDelimiter(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '\\') result += '\\';
    return result;
}

std::string TempFolder() {
    ForceDirectories("C:\\WINDOWS\\Temp");
    return "C:\\WINDOWS\\Temp\\";
}

std::string WindowsFolder() {
    ForceDirectories("C:\\WINDOWS");
    return "C:\\WINDOWS";
}

namespace detail {

std::optional<fs::path> Resolve(std::string_view windowsPath) {
    if (!IsDrivePath(windowsPath)) {
        SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    const std::vector<Drive> drives = MappedDrives();
    const Drive* drive = FindDrive(drives, windowsPath[0]);
    const auto parts = SplitComponents(windowsPath.substr(2));
    if (!drive || !parts) {
        SetLastError(drive ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    fs::path host = drive->hostRoot;
    bool parentExists = true;
    for (const std::string& part : *parts) {
        std::optional<std::string> existing = parentExists ? FindEntry(host, part) : std::nullopt;
        parentExists = existing.has_value();
        host /= existing.value_or(part);
    }
    // A symbolic link inside a drive must not lead out of every drive.
    const fs::path canonical = Canonical(host);
    const bool inside = std::any_of(drives.begin(), drives.end(),
                                    [&](const Drive& d) { return IsUnder(canonical, d.hostRoot); });
    if (!inside) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return host;
}

std::optional<std::string> ToWindowsPath(const std::vector<Drive>& drives,
                                         const fs::path& hostPath) {
    const fs::path canonical = Canonical(fs::absolute(hostPath));
    const Drive* best = nullptr;
    for (const Drive& d : drives) {
        const bool longer = !best || d.hostRoot.native().size() > best->hostRoot.native().size();
        if (IsUnder(canonical, d.hostRoot) && longer) best = &d;
    }
    if (!best) return std::nullopt;
    std::string result{best->letter, ':', '\\'};
    const fs::path relative = canonical.lexically_relative(best->hostRoot);
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name.find('\\') != std::string::npos) return std::nullopt;
        if (result.back() != '\\') result += '\\';
        result += name;
    }
    return result;
}

bool IsDriveRoot(const fs::path& hostPath) {
    const fs::path canonical = Canonical(hostPath);
    const std::vector<Drive> drives = MappedDrives();
    return std::any_of(drives.begin(), drives.end(),
                       [&](const Drive& d) { return canonical == d.hostRoot; });
}

}  // namespace detail

}  // namespace win

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>

#include "HostPaths.h"
#include "Paths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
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
    return {{'C', detail::Canonical(driveC)}, {'H', detail::Canonical(home)}};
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
        if (!known) drives.push_back({letter, detail::Canonical(fs::path(entry.substr(2)))});
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

// What the map is made from: the variable's text, or for the defaults the
// variables they derive from. A change of any of them makes a new map.
std::string MapSource() {
    const char* mapText = std::getenv("TAVILO_DRIVES");
    if (mapText && *mapText) return std::string("=") + mapText;
    return "default\n" + EnvOr("HOME", "") + '\n' + EnvOr("XDG_DATA_HOME", "");
}

bool AllRootsExist(const std::vector<Drive>& drives) {
    std::error_code ec;
    return std::all_of(drives.begin(), drives.end(),
                       [&](const Drive& d) { return fs::is_directory(d.hostRoot, ec); });
}

struct CachedMap {
    std::string source;
    std::shared_ptr<const std::vector<Drive>> drives;
    // A root that did not exist yet was made canonical by its spelling alone; such
    // a map is made again on every call until the root is there.
    bool settled = false;
};

}  // namespace

namespace detail {

fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec) canonical = path.lexically_normal();
    if (!canonical.has_filename() && canonical != canonical.root_path())
        canonical = canonical.parent_path();
    return canonical;
}

// Parsing the map and making its roots canonical costs several system calls per
// root, so the result is kept for as long as its source text stays the same.
std::shared_ptr<const std::vector<Drive>> CurrentDrives() {
    static std::mutex mutex;
    static CachedMap cached;
    std::string source = MapSource();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cached.settled && cached.source == source) return cached.drives;
    }
    auto drives = std::make_shared<const std::vector<Drive>>(
        source.front() == '=' ? ParseDriveMap(std::string_view(source).substr(1))
                              : DefaultDrives());
    const bool settled = AllRootsExist(*drives);
    const std::lock_guard<std::mutex> lock(mutex);
    cached = {std::move(source), drives, settled};
    return drives;
}

}  // namespace detail

std::vector<Drive> MappedDrives() {
    return *detail::CurrentDrives();
}

}  // namespace win

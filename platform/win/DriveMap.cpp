#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>

#include "win/HostPaths.h"
#include "win/Paths.h"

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

// A drive map, and whether every root is spelled as it is found on disk. A root
// reached through a symbolic link may lead elsewhere once the link changes.
struct ParsedMap {
    std::vector<Drive> drives;
    bool direct = true;
};

Drive MakeDrive(char letter, const fs::path& spelled, bool& direct) {
    Drive drive{letter, detail::Canonical(spelled)};
    fs::path normal = spelled.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    direct = direct && normal == drive.hostRoot;
    return drive;
}

ParsedMap DefaultDrives() {
    const std::string home = EnvOr("HOME", "/");
    const fs::path dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
    const fs::path driveC = dataHome / "tavilo" / "drive_c";
    std::error_code ec;
    fs::create_directories(driveC / "WINDOWS" / "Fonts", ec);
    fs::create_directories(driveC / "WINDOWS" / "Temp", ec);
    ParsedMap map;
    map.drives = {MakeDrive('C', driveC, map.direct), MakeDrive('H', home, map.direct)};
    return map;
}

// "C=/srv/c;H=/home/me": letter, "=", absolute host folder; entries split by ";".
ParsedMap ParseDriveMap(std::string_view mapText) {
    ParsedMap map;
    std::vector<Drive>& drives = map.drives;
    while (!mapText.empty()) {
        const std::size_t end = std::min(mapText.find(';'), mapText.size());
        const std::string_view entry = mapText.substr(0, end);
        mapText.remove_prefix(std::min(end + 1, mapText.size()));
        if (entry.size() < 3 || !IsLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') continue;
        const char letter = UpperLetter(entry[0]);
        const bool known = std::any_of(drives.begin(), drives.end(),
                                       [&](const Drive& d) { return d.letter == letter; });
        if (!known) drives.push_back(MakeDrive(letter, fs::path(entry.substr(2)), map.direct));
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return map;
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
    // A root that did not exist yet was made canonical by its spelling alone, and a
    // root reached through a link may be led elsewhere: such a map is made again on
    // every call.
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
    ParsedMap map =
        source.front() == '=' ? ParseDriveMap(std::string_view(source).substr(1)) : DefaultDrives();
    auto drives = std::make_shared<const std::vector<Drive>>(std::move(map.drives));
    const bool settled = map.direct && AllRootsExist(*drives);
    const std::lock_guard<std::mutex> lock(mutex);
    cached = {std::move(source), drives, settled};
    return drives;
}

}  // namespace detail

std::vector<Drive> MappedDrives() {
    return *detail::CurrentDrives();
}

}  // namespace win

// Resolution of Windows drive paths to host paths.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "win/Files.h"
#include "win/FolderIndex.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}
char UpperLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Characters that Windows does not allow inside a name.
bool IsValidComponent(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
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

const Drive* FindDrive(const std::vector<Drive>& drives, char letter) {
    auto it = std::find_if(drives.begin(), drives.end(),
                           [&](const Drive& d) { return d.letter == UpperLetter(letter); });
    return it == drives.end() ? nullptr : &*it;
}

void AppendComponent(std::string& host, std::string_view name) {
    if (host.back() != '/') host += '/';
    host += name;
}

// A path resolved component by component: the host spelling, whether a symbolic
// link lay on the way, and what the walk learnt of the final entry.
struct Walk {
    std::string host;
    bool metLink = false;
    // Where host ends with a link that leads nowhere yet (npos: none). Only the
    // last component walked can be one, as nothing lies behind it.
    std::size_t danglingLinkEnd = std::string::npos;
    detail::ResolvedPath::Entry entry = detail::ResolvedPath::Entry::Unknown;
    struct stat st {};
};

using Entry = detail::ResolvedPath::Entry;

// Resolves one component below the folder walk.host and appends its spelling: the
// name as spelled when it exists (one lstat), else the entry equal to it ignoring
// case, else the name as given. folder: the folder's status when known. Gives the
// component's status, links followed, when it exists.
std::optional<struct stat> Step(Walk& walk, const std::string& part, const struct stat* folder,
                                bool missingAsSpelled, bool last) {
    const std::size_t folderEnd = walk.host.size();
    AppendComponent(walk.host, part);
    struct stat st {};
    if (missingAsSpelled || ::lstat(walk.host.c_str(), &st) != 0) {
        const bool missing = missingAsSpelled || errno == ENOENT;
        const std::optional<std::string> found =
            missing ? detail::FindEntryIgnoringCase(
                          std::string_view(walk.host).substr(0, folderEnd), part, folder)
                    : std::nullopt;
        if (!found) {
            if (last && missing) walk.entry = Entry::Missing;
            return std::nullopt;
        }
        walk.host.resize(folderEnd);
        AppendComponent(walk.host, *found);
        if (::lstat(walk.host.c_str(), &st) != 0) return std::nullopt;
    }
    if (S_ISLNK(st.st_mode)) {
        walk.metLink = true;
        if (::stat(walk.host.c_str(), &st) != 0) {
            walk.danglingLinkEnd = walk.host.size();
            return std::nullopt;
        }
    }
    if (last) {
        walk.entry = Entry::Exists;
        walk.st = st;
    }
    return st;
}

// Resolves parts[from..] below the folder walk.host, whose status is folder when
// known. Once a component is missing (or is no folder) the rest keep the case
// given. missingAsSpelled: parts[from] is known not to exist as spelled.
void WalkFrom(Walk& walk, const std::vector<std::string>& parts, std::size_t from,
              std::optional<struct stat> folder, bool missingAsSpelled) {
    bool inFolder = true;
    walk.entry = Entry::Unknown;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (!inFolder) {
            AppendComponent(walk.host, parts[i]);
            continue;
        }
        folder = Step(walk, parts[i], folder ? &*folder : nullptr, missingAsSpelled && i == from,
                      i + 1 == parts.size());
        inFolder = folder && S_ISDIR(folder->st_mode);
    }
}

// Opens the host path (O_PATH) when it exists exactly as spelled with no symbolic
// link on the way, in one path walk; -1 otherwise, or when the host cannot tell.
int OpenWithoutLinks(const std::string& host) {
    static std::atomic<bool> unsupported{false};
    if (unsupported.load(std::memory_order_relaxed)) return -1;
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG))
        unsupported.store(true, std::memory_order_relaxed);
    return static_cast<int>(fd);
}

// Most paths lie in a folder that exists exactly as spelled, with the name itself
// there (a file being read) or not yet (a file about to be written): one walk to
// the folder and a look at the name settle those. Anything else is walked
// component by component.
bool WalkFromSpelledFolder(Walk& walk, const std::vector<std::string>& parts) {
    const detail::Fd folder(OpenWithoutLinks(walk.host));
    if (!folder.valid()) return false;
    const std::string& name = parts.back();
    struct stat st {};
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return false;
        AppendComponent(walk.host, name);
        walk.entry = Entry::Exists;
        walk.st = st;
        return true;
    }
    struct stat folderStatus {};
    if (errno != ENOENT || ::fstat(folder.get(), &folderStatus) != 0) return false;
    WalkFrom(walk, parts, parts.size() - 1, folderStatus, true);
    return true;
}

// Where a link that leads to no entry yet points, following further such links: the
// place that creating a file through it would fill.
fs::path FollowDanglingLinks(fs::path link) {
    constexpr int kMaxHops = 40;  // the host gives up on longer chains too
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(link, ec);
        if (ec) return link;
        link = target.is_absolute() ? target : link.parent_path() / target;
    }
    return link;
}

// Where the walked path lies once every link on it is followed, dangling ones too.
fs::path Reached(const Walk& walk) {
    if (walk.danglingLinkEnd == std::string::npos) return detail::Canonical(walk.host);
    const std::string_view host(walk.host);
    fs::path reached = FollowDanglingLinks(fs::path(host.substr(0, walk.danglingLinkEnd)));
    if (walk.danglingLinkEnd < host.size()) reached /= host.substr(walk.danglingLinkEnd + 1);
    return detail::Canonical(reached);
}

Walk WalkComponents(const std::string& root, const std::vector<std::string>& parts) {
    Walk walk{root};
    if (!parts.empty()) {
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) AppendComponent(walk.host, parts[i]);
        if (WalkFromSpelledFolder(walk, parts)) return walk;
    }
    walk.host = root;
    WalkFrom(walk, parts, 0, std::nullopt, false);
    return walk;
}

}  // namespace

namespace detail {

std::optional<ResolvedPath> ResolveEntry(std::string_view windowsPath) {
    if (!IsDrivePath(windowsPath)) {
        SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    const auto drives = CurrentDrives();
    const Drive* drive = FindDrive(*drives, windowsPath[0]);
    const auto parts = SplitComponents(windowsPath.substr(2));
    if (!drive || !parts) {
        SetLastError(drive ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    Walk walk = WalkComponents(drive->hostRoot.native(), *parts);
    // Without a link on the way the path lies lexically under its canonical root;
    // a link inside a drive must not lead out of every drive.
    if (walk.metLink) {
        const fs::path canonical = Reached(walk);
        const bool inside = std::any_of(drives->begin(), drives->end(), [&](const Drive& d) {
            return IsUnder(canonical, d.hostRoot);
        });
        if (!inside) {
            SetLastError(ERROR_ACCESS_DENIED);
            return std::nullopt;
        }
    }
    return ResolvedPath{fs::path(std::move(walk.host)), walk.entry, walk.st, !walk.metLink};
}

std::optional<fs::path> Resolve(std::string_view windowsPath) {
    auto resolved = ResolveEntry(windowsPath);
    if (!resolved) return std::nullopt;
    return std::move(resolved->host);
}

}  // namespace detail

}  // namespace win

#include "win/HostFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "win/CodePage.h"
#include "win/HostPaths.h"

namespace win::detail {

namespace {

// Attributes that Linux has no place for travel in an extended attribute, as a
// decimal number, so every process sees the same values.
constexpr const char* kAttributeName = "user.tavilo.attributes";
constexpr std::uint32_t kStoredBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

std::optional<std::uint32_t> StoredBits(const std::filesystem::path& host) {
    char buffer[16] = {};
    const ssize_t n = ::getxattr(host.c_str(), kAttributeName, buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    try {
        return static_cast<std::uint32_t>(
                   std::stoul(std::string(buffer, static_cast<std::size_t>(n)))) &
               kStoredBits;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace fs = std::filesystem;

// The innermost drive whose root holds the path, compared by components.
const Drive* DriveHolding(const std::vector<Drive>& drives, const fs::path& path) {
    const Drive* best = nullptr;
    for (const Drive& drive : drives)
        if (IsUnder(path, drive.hostRoot) &&
            (!best || drive.hostRoot.native().size() > best->hostRoot.native().size()))
            best = &drive;
    return best;
}

// Opens folder (a path under root) as O_PATH beneath root: the kernel refuses any
// step, by ".." or by a link, that would leave root. -1 with errno set otherwise.
int OpenFolderBeneath(const fs::path& root, const fs::path& folder, std::uint64_t resolve) {
    const Fd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.valid()) return -1;
    const fs::path relative = folder.lexically_relative(root);
    if (relative.empty() || relative == ".") return ::dup(rootFd.get());
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = resolve;
    const long fd = ::syscall(SYS_openat2, rootFd.get(), relative.c_str(), &how, sizeof how);
    // A host without openat2 walks the path by name, as resolving did.
    if (fd < 0 && errno == ENOSYS) return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return static_cast<int>(fd);
}

// The folder, opened beneath the drive that holds it. A link on the way that
// leaves that drive's root is followed by the folder's canonical form, which has
// no link left to swap: it must lie in some drive and is opened with links refused.
Fd OpenFolderInDrives(const std::vector<Drive>& drives, const fs::path& folder) {
    constexpr std::uint64_t kBeneath = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const Drive* drive = DriveHolding(drives, folder);
    if (drive) {
        Fd dir(OpenFolderBeneath(drive->hostRoot, folder, kBeneath));
        if (dir.valid() || (errno != EXDEV && errno != ELOOP)) return dir;
    }
    const fs::path canonical = Canonical(folder);
    drive = DriveHolding(drives, canonical);
    if (!drive) {
        errno = EACCES;
        return Fd();
    }
    return Fd(OpenFolderBeneath(drive->hostRoot, canonical, kBeneath | RESOLVE_NO_SYMLINKS));
}

}  // namespace

std::optional<EntryBeneath> OpenEntryBeneath(const fs::path& host, bool followLastLink) {
    const auto drives = CurrentDrives();
    fs::path entry = host;
    constexpr int kMaxHops = 40;  // the host gives up on longer chains too
    for (int hop = 0; hop < kMaxHops; ++hop) {
        const fs::path folder = entry.parent_path();
        Fd dir = OpenFolderInDrives(*drives, folder);
        if (!dir.valid()) {
            SetErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
            return std::nullopt;
        }
        std::string name = entry.filename().string();
        char target[PATH_MAX];
        const ssize_t n =
            followLastLink ? ::readlinkat(dir.get(), name.c_str(), target, sizeof target) : -1;
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return EntryBeneath{std::move(dir), std::move(name)};
        const fs::path leadsTo(std::string(target, static_cast<std::size_t>(n)));
        entry = leadsTo.is_absolute() ? leadsTo : folder / leadsTo;
    }
    SetErrorFromErrno(ELOOP);
    return std::nullopt;
}

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::uint32_t AttributesOf(const std::filesystem::path& host, const struct stat& st) {
    const std::optional<std::uint32_t> stored = StoredBits(host);
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | stored.value_or(0);
    // A file that never had attributes set is an archive file, as a new file is.
    std::uint32_t bits = stored.value_or(FILE_ATTRIBUTE_ARCHIVE) & ~FILE_ATTRIBUTE_READONLY;
    if ((st.st_mode & S_IWUSR) == 0) bits |= FILE_ATTRIBUTE_READONLY;
    return bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits;
}

bool StoreAttributes(const std::filesystem::path& host, const struct stat& st,
                     std::uint32_t attributes) {
    const std::uint32_t bits = attributes & kStoredBits;
    const bool isFile = !S_ISDIR(st.st_mode);
    // Without root, user attributes of a file can only be written while the file is
    // writable: open it up first, set the read-only state last.
    if (isFile && ::chmod(host.c_str(), (st.st_mode | S_IWUSR) & 07777) != 0) {
        SetErrorFromErrno(errno);
        return false;
    }
    const std::string value = std::to_string(bits);
    // A file system without user attributes keeps read-only (mode bits) only.
    const bool stored =
        ::setxattr(host.c_str(), kAttributeName, value.data(), value.size(), 0) == 0;
    const int storeError = errno;
    if (isFile) {
        const mode_t mode = (bits & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t{0222})
                                                             : (st.st_mode | S_IWUSR);
        if (::chmod(host.c_str(), mode & 07777) != 0) {
            SetErrorFromErrno(errno);
            return false;
        }
    }
    if (!stored && storeError != ENOTSUP) {
        SetErrorFromErrno(storeError);
        return false;
    }
    return true;
}

Fd OpenExclusive(const std::filesystem::path& host, int flags, mode_t mode) {
    Fd fd(::open(host.c_str(), flags | O_CLOEXEC, mode));
    if (!fd.valid()) {
        // Creating fails with ENOENT only when the folder is missing.
        SetErrorFromErrno((errno == ENOENT && (flags & O_CREAT)) ? ENOTDIR : errno);
        return fd;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return Fd();
    }
    return fd;
}

Fd OpenShared(const std::filesystem::path& host) {
    Fd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        SetErrorFromErrno(errno);
        return fd;
    }
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return Fd();
    }
    return fd;
}

void MarkExecutableByName(const std::filesystem::path& host) {
    const std::string extension = LowerCase(host.extension().string());
    if (extension != ".exe" && extension != ".com" && extension != ".bat" && extension != ".cmd")
        return;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Each class that may read the file may run it: r bits shifted onto x bits.
    const mode_t execute = (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    if ((st.st_mode & execute) != execute) ::chmod(host.c_str(), (st.st_mode | execute) & 07777);
}

FILETIME ToFileTime(const struct timespec& time) {
    const std::int64_t ticks =
        (time.tv_sec + kEpochDifference) * kTicksPerSecond + time.tv_nsec / 100;
    return ticks < 0 ? 0 : static_cast<FILETIME>(ticks);
}

struct timespec FromFileTime(FILETIME time) {
    const auto ticks = static_cast<std::int64_t>(time);
    struct timespec result {};
    result.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kEpochDifference);
    result.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return result;
}

void SetErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            SetLastError(ERROR_FILE_NOT_FOUND);
            break;
        case ENOTDIR:
            SetLastError(ERROR_PATH_NOT_FOUND);
            break;
        case EEXIST:
            SetLastError(ERROR_ALREADY_EXISTS);
            break;
        case EXDEV:
            SetLastError(ERROR_NOT_SAME_DEVICE);
            break;
        case ENOTEMPTY:
            SetLastError(ERROR_DIR_NOT_EMPTY);
            break;
        case ENAMETOOLONG:
        case EINVAL:
            SetLastError(ERROR_INVALID_NAME);
            break;
        case ENOSPC:
        case EDQUOT:
            SetLastError(ERROR_DISK_FULL);
            break;
        case EFBIG:
            SetLastError(ERROR_FILE_TOO_LARGE);
            break;
        case EROFS:
            SetLastError(ERROR_WRITE_PROTECT);
            break;
        case EWOULDBLOCK:
        case ETXTBSY:
            SetLastError(ERROR_SHARING_VIOLATION);
            break;
        default:
            SetLastError(ERROR_ACCESS_DENIED);
            break;
    }
}

}  // namespace win::detail

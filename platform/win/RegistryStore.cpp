#include "win/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"
#include "win/WinReg.h"

namespace fs = std::filesystem;

namespace win::detail {

namespace {

// A plain user name, usable as one folder name.
std::string ProfileUser() {
    const char* user = std::getenv("TAVILO_USER");
    if (!user || !*user) return "User";
    const std::string_view name(user);
    if (name == "." || name == ".." || name.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return "User";
    for (unsigned char c : name)
        if (c < 0x20) return "User";
    return std::string(name);
}

// What identifies one version of a hive file: every commit makes a new file.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static FileVersion Of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }
    bool operator==(const FileVersion& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct CachedHive {
    FileVersion version;
    std::shared_ptr<const HiveKey> root;
};

// One lock for the whole store in this process: the cache and libhivex handles are
// not for several threads at once.
std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, CachedHive>& Cache() {
    static auto* cache = new std::map<std::string, CachedHive>;
    return *cache;
}

LSTATUS ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

// Holds the exclusive lock of a hive's writers for as long as it lives.
class WriterLock {
  public:
    explicit WriterLock(const fs::path& hive) {
        fs::path lockFile = hive;
        lockFile += ".lock";
        fd_ = Fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!fd_.valid()) {
            error_ = ErrorFromErrno(errno);
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = ERROR_ACCESS_DENIED;
                fd_.reset();
                return;
            }
        }
    }
    LSTATUS error() const { return error_; }

  private:
    Fd fd_;
    LSTATUS error_ = ERROR_SUCCESS;
};

struct HiveLocation {
    fs::path host;
    Hive hive;
};

std::optional<struct stat> StatHive(const fs::path& host);

// The hive's host path; its folder is made when the hive is missing.
std::optional<HiveLocation> Locate(Hive hive, LSTATUS& error) {
    const std::string file = HiveFile(hive);
    auto host = Resolve(file);
    if (!host || !StatHive(*host)) {
        // A folder that cannot be made shows in the resolution below.
        (void)ForceDirectories(ExtractFilePath(file));
        host = Resolve(file);
    }
    if (!host) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    return HiveLocation{std::move(*host), hive};
}

std::optional<struct stat> StatHive(const fs::path& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    return st;
}

// Replaces the hive file by a new one holding root, keeping its attributes.
LSTATUS Commit(const fs::path& host, const HiveKey& root, const struct stat* old) {
    static std::atomic<unsigned> serial{0};
    fs::path temp = host;
    temp += ".new." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    bool ok = WriteHiveFile(temp, root);
    if (ok && old) {
        struct stat st {};
        ok = ::stat(temp.c_str(), &st) == 0 && StoreAttributes(temp, st, AttributesOf(host, *old));
    }
    if (ok) ok = ::rename(temp.c_str(), host.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlink(temp.c_str());
        return ErrorFromErrno(error);
    }
    // The next look reads the new file: that gives subkeys in the hive's own order,
    // as every other process sees them, not in the order they were added here.
    Cache().erase(host.string());
    return ERROR_SUCCESS;
}

// Makes the hive, seeded, unless another process made it first.
LSTATUS CreateIfMissing(const HiveLocation& where) {
    if (StatHive(where.host)) return ERROR_SUCCESS;
    WriterLock lock(where.host);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    if (StatHive(where.host)) return ERROR_SUCCESS;
    HiveKey root;
    SeedNewHive(where.hive, root);
    return Commit(where.host, root, nullptr);
}

// The tree of the hive file as it is now.
std::shared_ptr<const HiveKey> Load(const fs::path& host, const struct stat& st, LSTATUS& error) {
    CachedHive& cached = Cache()[host.string()];
    const FileVersion version = FileVersion::Of(st);
    if (cached.root && cached.version == version) return cached.root;
    auto root = ReadHiveFile(host);
    if (!root) {
        error = ERROR_BADDB;
        return nullptr;
    }
    cached = {version, std::make_shared<HiveKey>(std::move(*root))};
    return cached.root;
}

}  // namespace

std::string HiveFile(Hive hive) {
    switch (hive) {
        case Hive::Software:
            return "C:\\WINDOWS\\system32\\config\\software";
        case Hive::CurrentUser:
            break;
    }
    return "C:\\Documents and Settings\\" + ProfileUser() + "\\NTUSER.DAT";
}

long ReadHive(Hive hive, const std::function<long(const HiveKey&)>& read) {
    std::lock_guard guard(StoreMutex());
    LSTATUS error = ERROR_SUCCESS;
    const auto where = Locate(hive, error);
    if (!where) return error;
    if ((error = CreateIfMissing(*where)) != ERROR_SUCCESS) return error;
    // No lock: a hive file is only ever replaced whole, so this is one version of it.
    const auto st = StatHive(where->host);
    if (!st) return ERROR_PATH_NOT_FOUND;
    const auto root = Load(where->host, *st, error);
    return root ? read(*root) : error;
}

long ChangeHive(Hive hive, const std::function<long(HiveKey&)>& change) {
    std::lock_guard guard(StoreMutex());
    LSTATUS error = ERROR_SUCCESS;
    const auto where = Locate(hive, error);
    if (!where) return error;
    if ((error = CreateIfMissing(*where)) != ERROR_SUCCESS) return error;
    WriterLock lock(where->host);
    if (lock.error() != ERROR_SUCCESS) return lock.error();
    const auto st = StatHive(where->host);
    if (!st) return ERROR_PATH_NOT_FOUND;
    if (AttributesOf(where->host, *st) & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    const auto current = Load(where->host, *st, error);
    if (!current) return error;
    HiveKey changed = *current;
    if ((error = change(changed)) != ERROR_SUCCESS) return error;
    return Commit(where->host, changed, &*st);
}

}  // namespace win::detail

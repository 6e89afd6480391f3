#include "win/FolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "win/CodePage.h"

namespace win::detail {

namespace {

// A folder is watched for entries coming and going, and for its own end.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Enough for the folders a run works in at once, far below the host's watch limit.
constexpr std::size_t kMaxFolders = 64;

// File systems whose folders other machines change too: no notice reaches this
// host for those changes, so their folders are read afresh on every look-up.
bool ChangedElsewhereToo(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return true;
    constexpr std::uint32_t kShared[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x65735546,  // FUSE (sshfs and the like)
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x73757245,  // Coda
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
        0x0BD00BD0,  // Lustre
    };
    const auto type = static_cast<std::uint32_t>(fs.f_type);
    return std::find(std::begin(kShared), std::end(kShared), type) != std::end(kShared);
}

// Calls fn(name) for every entry of the open folder but "." and "..", then closes
// the folder. False when it cannot be read.
template <typename Fn>
bool ForEachEntry(int folderFd, Fn&& fn) {
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") fn(name);
    }
    ::closedir(dir);
    return true;
}

std::optional<std::string> ScanFolder(std::string_view folder, std::string_view name) {
    const int fd = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> best;
    ForEachEntry(fd, [&](std::string_view entry) {
        if (SameText(entry, name) && (!best || entry < *best)) best = std::string(entry);
    });
    return best;
}

bool ScanForOtherSpelling(std::string_view folder, std::string_view name) {
    const int fd = ::open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool found = false;
    ForEachEntry(fd, [&](std::string_view entry) {
        found = found || (entry != name && SameText(entry, name));
    });
    return found;
}

// The names of one folder grouped by their lower-case form.
class NameIndex {
  public:
    void Add(std::string_view name) {
        auto& spellings = byFolded_[LowerCase(name)];
        if (std::find(spellings.begin(), spellings.end(), name) == spellings.end())
            spellings.emplace_back(name);
    }
    void Remove(std::string_view name) {
        const auto found = byFolded_.find(LowerCase(name));
        if (found == byFolded_.end()) return;
        auto& spellings = found->second;
        spellings.erase(std::remove(spellings.begin(), spellings.end(), name), spellings.end());
        if (spellings.empty()) byFolded_.erase(found);
    }
    std::optional<std::string> Find(std::string_view name) const {
        const auto found = byFolded_.find(LowerCase(name));
        if (found == byFolded_.end()) return std::nullopt;
        return *std::min_element(found->second.begin(), found->second.end());
    }
    bool HasOtherSpelling(std::string_view name) const {
        const auto found = byFolded_.find(LowerCase(name));
        if (found == byFolded_.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](const std::string& spelling) { return spelling != name; });
    }

  private:
    std::unordered_map<std::string, std::vector<std::string>> byFolded_;
};

// Set in a child made by fork(), which shares its parent's inotify queue.
std::atomic<bool> forkedChild{false};

// Name indexes of recently searched folders, kept exact by inotify: the kernel
// queues an event before the call that changed a folder returns, so draining the
// queue before each look-up shows every change made so far by any process.
// Without inotify, or for a folder that other machines may change, every look-up
// reads the folder.
class FolderIndexes {
  public:
    FolderIndexes() {
        static std::once_flag registered;
        std::call_once(registered,
                       [] { ::pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true); }); });
    }
    FolderIndexes(const FolderIndexes&) = delete;
    FolderIndexes& operator=(const FolderIndexes&) = delete;
    ~FolderIndexes() {
        if (fd_ >= 0) ::close(fd_);
    }

    std::optional<std::string> Find(std::string_view folder, std::string_view name,
                                    const struct stat* folderStatus) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const NameIndex* names = Names(folder, folderStatus);
        if (names == &kNoFolder) return std::nullopt;
        return names ? names->Find(name) : ScanFolder(folder, name);
    }

    bool HasOtherSpelling(std::string_view folder, std::string_view name) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const NameIndex* names = Names(folder, nullptr);
        if (names == &kNoFolder) return false;
        return names ? names->HasOtherSpelling(name) : ScanForOtherSpelling(folder, name);
    }

  private:
    static inline const NameIndex kNoFolder{};

    // The index of the folder, kept up to date; &kNoFolder when there is no such
    // folder, nullptr when it cannot be indexed (the caller reads it instead).
    const NameIndex* Names(std::string_view folder, const struct stat* folderStatus) {
        if (!WatcherReady()) return nullptr;
        Drain();
        struct stat st {};
        const std::string key(folder);
        if (folderStatus) {
            st = *folderStatus;
        } else if (::stat(key.c_str(), &st) != 0) {
            return &kNoFolder;
        }
        if (!S_ISDIR(st.st_mode)) return &kNoFolder;
        Folder* indexed = Indexed(key, st);
        if (!indexed) return nullptr;
        indexed->lastUse = ++useClock_;
        return &indexed->names;
    }

    struct Folder {
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        std::uint64_t lastUse = 0;
        NameIndex names;
    };

    // A child made by fork() shares the parent's queue: reading it would steal
    // the parent's events, so the child starts over with its own.
    bool WatcherReady() {
        if (!started_ || forkedChild.exchange(false)) {
            if (fd_ >= 0) ::close(fd_);
            folders_.clear();
            folderOfWatch_.clear();
            started_ = true;
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        return fd_ >= 0;
    }

    // The index of the folder at key when it is the folder st describes; built
    // when missing. nullptr when the folder cannot be watched or read.
    Folder* Indexed(const std::string& key, const struct stat& st) {
        const auto found = folders_.find(key);
        if (found != folders_.end()) {
            if (found->second.device == st.st_dev && found->second.inode == st.st_ino)
                return &found->second;
            Forget(key, true);
        }
        if (folders_.size() >= kMaxFolders) ForgetLeastUsed();
        return Build(key);
    }

    // Watching starts before the folder is read: a change that the reading misses
    // is in the queue, and replaying it over the names read gives the same state.
    Folder* Build(const std::string& key) {
        if (ChangedElsewhereToo(key)) return nullptr;
        const int watch = ::inotify_add_watch(fd_, key.c_str(), kWatchMask);
        if (watch < 0) return nullptr;
        // Two paths to one folder (a link, a bind mount) share one watch.
        if (const auto other = folderOfWatch_.find(watch); other != folderOfWatch_.end())
            Forget(std::string(other->second), false);
        Folder folder;
        folder.watch = watch;
        struct stat st {};
        const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool opened = fd >= 0 && ::fstat(fd, &st) == 0;
        if (fd >= 0 && !opened) ::close(fd);
        // ForEachEntry closes the folder whatever happens.
        if (!opened || !ForEachEntry(fd, [&](std::string_view name) { folder.names.Add(name); })) {
            ::inotify_rm_watch(fd_, watch);
            return nullptr;
        }
        folder.device = st.st_dev;
        folder.inode = st.st_ino;
        folderOfWatch_[watch] = key;
        folders_[key] = std::move(folder);
        // Changes made while the folder was read; one may have ended the folder.
        Drain();
        const auto kept = folders_.find(key);
        return kept == folders_.end() ? nullptr : &kept->second;
    }

    void Forget(const std::string& key, bool removeWatch) {
        const auto found = folders_.find(key);
        if (found == folders_.end()) return;
        if (removeWatch) ::inotify_rm_watch(fd_, found->second.watch);
        folderOfWatch_.erase(found->second.watch);
        folders_.erase(found);
    }

    void ForgetLeastUsed() {
        const auto oldest = std::min_element(
            folders_.begin(), folders_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        if (oldest != folders_.end()) Forget(std::string(oldest->first), true);
    }

    void ForgetAll() {
        for (const auto& [key, folder] : folders_) ::inotify_rm_watch(fd_, folder.watch);
        folders_.clear();
        folderOfWatch_.clear();
    }

    void Drain() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Apply(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    void Apply(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            ForgetAll();  // events were lost: no index can be trusted
            return;
        }
        const auto watched = folderOfWatch_.find(event.wd);
        if (watched == folderOfWatch_.end()) return;
        const std::string key = watched->second;
        if (event.mask & (IN_IGNORED | IN_UNMOUNT)) {
            Forget(key, false);
            return;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            Forget(key, true);
            return;
        }
        const auto folder = folders_.find(key);
        if (folder == folders_.end() || event.len == 0) return;
        const std::string_view name(event.name);  // padded with NULs to len
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) folder->second.names.Add(name);
        if (event.mask & (IN_DELETE | IN_MOVED_FROM)) folder->second.names.Remove(name);
    }

    std::mutex mutex_;
    int fd_ = -1;
    bool started_ = false;
    std::uint64_t useClock_ = 0;
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<int, std::string> folderOfWatch_;
};

FolderIndexes& Indexes() {
    static FolderIndexes indexes;
    return indexes;
}

}  // namespace

std::optional<std::string> FindEntryIgnoringCase(std::string_view folder, std::string_view name,
                                                 const struct stat* folderStatus) {
    return Indexes().Find(folder, name, folderStatus);
}

bool HasOtherSpelling(std::string_view folder, std::string_view name) {
    return Indexes().HasOtherSpelling(folder, name);
}

}  // namespace win::detail

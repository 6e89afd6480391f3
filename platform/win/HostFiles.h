// Internal to platform/win: host-side pieces of the file layer (descriptors,
// stored attributes, sharing locks, time conversion). Not for use outside this folder.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "win/Files.h"

namespace win::detail {

// An owned host file descriptor.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

  private:
    int fd_ = -1;
};

// FILE_ATTRIBUTE_* of a host entry whose stat is known.
std::uint32_t AttributesOf(const std::filesystem::path& host, const struct stat& st);
// Stores read-only, hidden, system and archive; read-only of a file also in the mode bits.
bool StoreAttributes(const std::filesystem::path& host, const struct stat& st,
                     std::uint32_t attributes);

// Opens a host file and takes the lock of a writer or deleter (exclusive, not
// waiting). An invalid Fd means the file is missing (ERROR_FILE_NOT_FOUND) or
// someone holds it (ERROR_SHARING_VIOLATION); the error is recorded.
Fd OpenExclusive(const std::filesystem::path& host, int flags, mode_t mode = 0666);
// Opens a host file for reading under a shared lock (readers and deny-write
// holders may share it, a writer may not).
Fd OpenShared(const std::filesystem::path& host);

// Windows has no execute bit, only extensions: a plain file whose name ends in
// .exe, .com, .bat or .cmd (any case) gets the execute bits of those who may read
// it, so that a program written through this layer can be started. Other files
// and folders are left alone.
void MarkExecutableByName(const std::filesystem::path& host);
// A folder entry reached beneath a drive root: the folder, open (O_PATH), and the
// entry's name in it. Every later step goes through the folder's descriptor, so
// no rename or link made meanwhile can move the entry out of the drives.
struct EntryBeneath {
    Fd folder;
    std::string name;
};
// The folder of a resolved host path, opened one step at a time beneath the
// drive root that holds the path, links inside the drives followed. With
// followLastLink, a final name that is a link stands for the entry it leads to.
// nullopt when the path leads out of every drive or the folder is missing; the
// error is recorded.
std::optional<EntryBeneath> OpenEntryBeneath(const std::filesystem::path& host,
                                             bool followLastLink);

FILETIME ToFileTime(const struct timespec& time);
struct timespec FromFileTime(FILETIME time);

// Records an error from a host errno value.
void SetErrorFromErrno(int error);

}  // namespace win::detail

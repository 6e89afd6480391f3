/*
 * Opens a compound file by taking a deny-write lock on the path first and then reading the whole
 * file through the lock's descriptor into CompoundFile. The member order matters: lock_ is
 * declared before storage_, so it is built first and its fd() is valid when storage_ is
 * initialised.
 */
#include "ole/storage/StorageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ole {

namespace {

win::DenyWriteLock LockForReading(std::string_view windowsPath) {
    win::DenyWriteLock lock(windowsPath);
    // A failed lock is reported like a missing file.
    if (!lock.held()) throw StorageError("cannot open file");
    return lock;
}

// Reads through the locked descriptor, so the bytes are the ones the lock protects.
std::string ReadAll(int fd) {
    struct stat info {};
    // Non-regular files such as directories are rejected before their size is used.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw StorageError("cannot open file");
    std::string data(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = pread(fd, data.data() + done, data.size() - done, off_t(done));
        // An interrupted read is retried. A zero return (the file is shorter than fstat said)
        // fails instead of looping for ever.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw StorageError("cannot open file");
        done += static_cast<std::size_t>(got);
    }
    return data;
}

}  // namespace

StorageFile::StorageFile(std::string_view windowsPath)
    : lock_(LockForReading(windowsPath)), storage_(ReadAll(lock_.fd())) {}

}  // namespace ole

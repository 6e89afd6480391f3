#include "win/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

thread_local unsigned lastError = ERROR_SUCCESS;

using detail::Fd;
using detail::SetErrorFromErrno;
using detail::SetLastError;

std::optional<struct stat> StatOf(const fs::path& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        SetErrorFromErrno(errno);
        return std::nullopt;
    }
    return st;
}

// The status of a resolved entry: what resolving learnt, when it could tell.
std::optional<struct stat> StatOf(const detail::ResolvedPath& resolved) {
    switch (resolved.entry) {
        case detail::ResolvedPath::Entry::Exists:
            return resolved.st;
        case detail::ResolvedPath::Entry::Missing:
            SetErrorFromErrno(ENOENT);
            return std::nullopt;
        case detail::ResolvedPath::Entry::Unknown:
            break;
    }
    return StatOf(resolved.host);
}

std::optional<struct stat> StatOf(std::string_view path) {
    const auto resolved = detail::ResolveEntry(path);
    return resolved ? StatOf(*resolved) : std::nullopt;
}

bool IsReadOnlyFile(const fs::path& host, const struct stat& st) {
    return !S_ISDIR(st.st_mode) && (detail::AttributesOf(host, st) & FILE_ATTRIBUTE_READONLY);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> ReadAll(int fd) {
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// The checks every replacement of an existing file passes: a plain file (opening
// a pipe or device for writing could wait forever), not read-only. A missing
// target passes.
bool MayReplace(const detail::ResolvedPath& resolved) {
    const fs::path& host = resolved.host;
    const auto st = StatOf(resolved);
    if (!st) return true;
    if (!S_ISREG(st->st_mode) || IsReadOnlyFile(host, *st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// Opens (creating) a file for writing under an exclusive lock and empties it; the
// lock is taken before the truncation so that a held file is never damaged.
Fd OpenForOverwrite(const detail::ResolvedPath& resolved) {
    if (!MayReplace(resolved)) return Fd();
    // A file made here is empty already; emptying it anyway is not free, as the
    // host file system then writes the file out as soon as it is closed.
    if (resolved.entry == detail::ResolvedPath::Entry::Missing) {
        Fd made = detail::OpenExclusive(resolved.host, O_WRONLY | O_CREAT | O_EXCL);
        if (made.valid() || errno != EEXIST) return made;
    }
    Fd fd = detail::OpenExclusive(resolved.host, O_WRONLY | O_CREAT);
    if (fd.valid() && ::ftruncate(fd.get(), 0) != 0) {
        SetErrorFromErrno(errno);
        return Fd();
    }
    return fd;
}

bool MarkArchived(const fs::path& host) {
    const auto st = StatOf(host);
    if (!st) return false;
    const std::uint32_t attributes = detail::AttributesOf(host, *st);
    // A new file reads as archived already.
    if (attributes & FILE_ATTRIBUTE_ARCHIVE) return true;
    return detail::StoreAttributes(host, *st, attributes | FILE_ATTRIBUTE_ARCHIVE);
}

bool Fail(unsigned error) {
    SetLastError(error);
    return false;
}

bool FailErrno(int error) {
    SetErrorFromErrno(error);
    return false;
}

// The last name of a drive path, whichever separator ends the folder part.
std::string LastName(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    const std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CopyContent(const fs::path& from, const struct stat& source, const detail::ResolvedPath& to) {
    Fd in = detail::OpenShared(from);
    if (!in.valid()) return false;
    Fd out = OpenForOverwrite(to);
    if (!out.valid()) return false;
    const auto data = ReadAll(in.get());
    if (!data || !WriteAll(out.get(), *data)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out.get(), times);
    return true;
}

}  // namespace

namespace detail {
void SetLastError(unsigned error) {
    lastError = error;
}
}  // namespace detail

unsigned GetLastError() {
    return lastError;
}

bool FileExists(std::string_view path) {
    const auto st = StatOf(path);
    return st && S_ISREG(st->st_mode);
}

bool DirectoryExists(std::string_view path) {
    const auto st = StatOf(path);
    return st && S_ISDIR(st->st_mode);
}

bool CreateDirectory(std::string_view path) {
    const auto host = detail::Resolve(path);
    if (!host) return false;
    if (::mkdir(host->c_str(), 0777) != 0) {
        SetErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
        return false;
    }
    return true;
}

bool ForceDirectories(std::string_view path) {
    const auto host = detail::Resolve(path);
    if (!host) return false;
    std::error_code ec;
    fs::create_directories(*host, ec);
    return fs::is_directory(*host, ec) || Fail(ERROR_PATH_NOT_FOUND);
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    const auto source = detail::ResolveEntry(from);
    const auto target = detail::ResolveEntry(to);
    if (!source || !target) return false;
    const auto st = StatOf(*source);
    if (!st) return false;
    if (!S_ISREG(st->st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (const auto existing = StatOf(*target)) {
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        // Copying a file onto itself would empty it before reading it.
        if (SameEntry(*existing, *st)) return Fail(ERROR_SHARING_VIOLATION);
    }
    if (!CopyContent(source->host, *st, *target)) return false;
    const auto copied = StatOf(target->host);
    if (!copied ||
        !detail::StoreAttributes(target->host, *copied, detail::AttributesOf(source->host, *st)))
        return false;
    detail::MarkExecutableByName(target->host);
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    const auto resolvedSource = detail::ResolveEntry(from);
    const auto resolvedTarget = detail::ResolveEntry(to);
    if (!resolvedSource || !resolvedTarget) return false;
    const fs::path* source = &resolvedSource->host;
    const fs::path* target = &resolvedTarget->host;
    struct stat st {};
    // The entry itself is moved, not what a link leads to.
    const bool known =
        resolvedSource->linkFree && resolvedSource->entry == detail::ResolvedPath::Entry::Exists;
    if (known)
        st = resolvedSource->st;
    else if (::lstat(source->c_str(), &st) != 0)
        return FailErrno(errno);
    fs::path destination = *target;
    const auto existing = StatOf(*resolvedTarget);
    // Renaming an entry to another spelling of its own name only changes its case.
    const std::string newSpelling = LastName(to);
    const bool caseChange =
        existing && *source == *target && newSpelling != "." && newSpelling != "..";
    if (caseChange) destination = target->parent_path() / newSpelling;
    if (existing && !caseChange) return Fail(ERROR_ALREADY_EXISTS);
    // Holding the lock while renaming keeps a held file where it is.
    Fd lock;
    if (S_ISREG(st.st_mode)) {
        lock = detail::OpenExclusive(*source, O_RDONLY);
        if (!lock.valid()) return false;
    }
    const unsigned flags = caseChange ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, destination.c_str(), flags) == 0) {
        detail::MarkExecutableByName(destination);
        return true;
    }
    if (errno != EXDEV || !S_ISREG(st.st_mode)) return FailErrno(errno);
    // Another drive on another host file system: copy, then remove the original.
    lock.reset();
    if (!CopyFile(from, to, true)) return false;
    if (::unlink(source->c_str()) == 0) return true;
    SetErrorFromErrno(errno);
    ::unlink(target->c_str());
    return false;
}

bool MoveFileEx(std::string_view from, std::string_view to, unsigned flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFile(from, to);
    const auto source = detail::ResolveEntry(from);
    const auto target = detail::ResolveEntry(to);
    if (!source || !target) return false;
    const auto existing = StatOf(*target);
    if (!existing) return MoveFile(from, to);
    const auto moved = StatOf(*source);
    if (!moved) return false;
    if (!S_ISREG(moved->st_mode) || !MayReplace(*target)) return Fail(ERROR_ACCESS_DENIED);
    if (SameEntry(*moved, *existing)) return true;
    // Holding both locks while renaming: neither a held source nor a held target moves.
    Fd sourceLock = detail::OpenExclusive(source->host, O_RDONLY);
    if (!sourceLock.valid()) return false;
    Fd targetLock = detail::OpenExclusive(target->host, O_RDONLY);
    if (!targetLock.valid()) return false;
    if (::rename(source->host.c_str(), target->host.c_str()) != 0) return FailErrno(errno);
    detail::MarkExecutableByName(target->host);
    return true;
}

bool DeleteFile(std::string_view path) {
    const auto host = detail::Resolve(path);
    if (!host) return false;
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0) return FailErrno(errno);
    if (S_ISDIR(st.st_mode) || IsReadOnlyFile(*host, st)) return Fail(ERROR_ACCESS_DENIED);
    Fd lock;
    if (S_ISREG(st.st_mode)) {
        lock = detail::OpenExclusive(*host, O_RDONLY);
        if (!lock.valid()) return false;
    }
    if (::unlink(host->c_str()) != 0) return FailErrno(errno);
    return true;
}

bool RemoveDirectory(std::string_view path) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return false;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return false;
    const bool readOnly = detail::AttributesOf(*host, *st) & FILE_ATTRIBUTE_READONLY;
    if (!S_ISDIR(st->st_mode) || readOnly || detail::IsDriveRoot(*host)) {
        SetLastError(S_ISDIR(st->st_mode) ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (::rmdir(host->c_str()) != 0) return FailErrno(errno);
    return true;
}

std::uint32_t GetFileAttributes(std::string_view path) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return INVALID_FILE_ATTRIBUTES;
    const auto st = StatOf(*resolved);
    return st ? detail::AttributesOf(resolved->host, *st) : INVALID_FILE_ATTRIBUTES;
}

bool SetFileAttributes(std::string_view path, std::uint32_t attributes) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return false;
    const auto st = StatOf(*resolved);
    return st && detail::StoreAttributes(resolved->host, *st, attributes);
}

std::optional<FileTimes> GetFileTimes(std::string_view path) {
    const auto host = detail::Resolve(path);
    if (!host) return std::nullopt;
    struct statx sx {};
    if (::statx(AT_FDCWD, host->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        SetErrorFromErrno(errno);
        return std::nullopt;
    }
    auto toTimespec = [](const struct statx_timestamp& t) {
        return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)};
    };
    const auto& created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    return FileTimes{detail::ToFileTime(toTimespec(created)),
                     detail::ToFileTime(toTimespec(sx.stx_atime)),
                     detail::ToFileTime(toTimespec(sx.stx_mtime))};
}

bool SetFileLastWriteTime(std::string_view path, FILETIME lastWrite) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return false;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return false;
    if (IsReadOnlyFile(*host, *st)) return Fail(ERROR_ACCESS_DENIED);
    const struct timespec times[2] = {{0, UTIME_OMIT}, detail::FromFileTime(lastWrite)};
    if (::utimensat(AT_FDCWD, host->c_str(), times, 0) != 0) return FailErrno(errno);
    return true;
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return std::nullopt;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return std::nullopt;
    if (!S_ISREG(st->st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    Fd fd = detail::OpenShared(*host);
    if (!fd.valid()) return std::nullopt;
    auto data = ReadAll(fd.get());
    if (!data) SetLastError(ERROR_ACCESS_DENIED);
    return data;
}

bool WriteWholeFile(std::string_view path, std::string_view data) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return false;
    Fd fd = OpenForOverwrite(*resolved);
    if (!fd.valid()) return false;
    if (!WriteAll(fd.get(), data)) return Fail(ERROR_ACCESS_DENIED);
    detail::MarkExecutableByName(resolved->host);
    return MarkArchived(resolved->host);
}

DenyWriteLock::DenyWriteLock(std::string_view path) : DenyWriteLock(path, false) {}

DenyWriteLock::DenyWriteLock(std::string_view path, bool denyReading) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return;
    if (!S_ISREG(st->st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return;
    }
    Fd fd = denyReading ? detail::OpenExclusive(*host, O_RDONLY) : detail::OpenShared(*host);
    fd_ = fd.release();
}

DenyWriteLock::DenyWriteLock(DenyWriteLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DenyWriteLock& DenyWriteLock::operator=(DenyWriteLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DenyWriteLock::~DenyWriteLock() {
    release();
}

void DenyWriteLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace win

/*
 * Implements the Windows-style file calls of Files.h with Linux system calls, turning each drive
 * path into a host path through the detail resolving helpers and reporting failures through a
 * per-thread error code. Calls that change a folder work through a folder descriptor opened
 * beneath the drive root, and act on names relative to it with the *at calls. Deleting, moving and
 * replacing take a non-blocking exclusive flock on the file, so a file someone else holds yields a
 * sharing violation. Whole-file writes, copies and replacements go through FileWriter. It writes a
 * hidden temporary file beside the target and renames it over the target only on Commit. Its
 * Discard closes every descriptor it holds and removes a temporary that was not committed.
 */
#include "win/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "win/CodePage.h"
#include "win/FolderIndex.h"
#include "win/HostFiles.h"
#include "win/HostPaths.h"
#include "win/Paths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

// Kept per thread, so a failure on one thread never overwrites the code another thread is about to
// read. It starts as success.
thread_local unsigned lastError = ERROR_SUCCESS;

using detail::Fd;
using detail::SetErrorFromErrno;
using detail::SetLastError;

// Follows links, as stat does. On failure the errno is turned into the last error before nullopt
// is returned.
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
    // Exists returns the status that resolving already took, and Missing fails with ENOENT without
    // touching the disk. Only Unknown costs a fresh stat of the host path.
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

// A folder never counts as read-only here, whatever its attribute says. RemoveDirectory reads a
// folder's bit itself.
bool IsReadOnlyFile(const fs::path& host, const struct stat& st) {
    return !S_ISDIR(st.st_mode) && (detail::AttributesOf(host, st) & FILE_ATTRIBUTE_READONLY);
}

// Writes every byte; on failure errno holds the cause (a write that stops short
// for lack of space reports ENOSPC on the next try).
bool WriteAll(int fd, std::string_view data) {
    // A short write loops on the rest: for 100 bytes where the first call takes 60, the next call
    // sends the last 40. EINTR retries the same call.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> ReadAll(int fd) {
    std::string data;
    // Reads in 64 KiB pieces until read returns 0. A failed read drops everything gathered so far.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return data;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// The checks a replacement of an existing file passes: a plain file, not
// read-only. A missing target passes.
bool MayReplace(const detail::ResolvedPath& resolved) {
    // A target that cannot be stat'ed counts as missing, so nothing is refused for it here.
    const auto st = StatOf(resolved);
    if (!st) return true;
    if (!S_ISREG(st->st_mode) || IsReadOnlyFile(resolved.host, *st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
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

// Same device and same inode: two names of one file, such as hard links, compare equal.
bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The host path that names an open descriptor, for the calls that take a path.
std::string DescriptorPath(int fd) {
    // This proc entry names the file the descriptor is open on, so an attribute call that takes a
    // path acts on that very file instead of resolving a name again.
    return "/proc/self/fd/" + std::to_string(fd);
}

// Takes the lock of a writer or deleter on an entry of a folder opened beneath
// its drive; an entry that is not a plain file needs none.
bool LockEntry(const detail::EntryBeneath& entry, const struct stat& st, Fd& lock) {
    // The lock descriptor is opened without following a link. LOCK_NB makes a file that another
    // holder has locked fail at once with a sharing violation instead of waiting. The lock lasts
    // as long as the caller keeps lock.
    if (!S_ISREG(st.st_mode)) return true;
    lock = Fd(::openat(entry.folder.get(), entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock.valid()) return FailErrno(errno);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return Fail(ERROR_SHARING_VIOLATION);
    return true;
}

std::optional<detail::EntryBeneath> EntryOf(std::string_view path, bool followLastLink) {
    const auto resolved = detail::Resolve(path);
    if (!resolved) return std::nullopt;
    return detail::OpenEntryBeneath(*resolved, followLastLink);
}

// mode without the accesses of group and others that original's mode denies; the
// owner keeps reading and writing.
mode_t NoWiderThan(mode_t mode, mode_t original) {
    // Example: mode 0666 with original 0640 keeps 0666 & (0640 | 0600) = 0640, so others lose
    // reading. Special bits such as setuid survive only when both mode and original carry them.
    return mode & (original | S_IRUSR | S_IWUSR) & 07777;
}

// A name for a new file beside the one it will replace, hidden by its dot.
std::string TempName() {
    // The counter is shared by every thread and the process id separates processes. A name clash
    // that still happens is caught by O_EXCL in FileWriter, which then tries the next name.
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, ".~tavilo-%d-%u.tmp", static_cast<int>(::getpid()),
                  counter.fetch_add(1));
    return name;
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

bool IsPlainFile(std::string_view path) {
    // The last name is not followed, and AT_SYMLINK_NOFOLLOW inspects the link itself, so a link
    // to a plain file answers false.
    const auto entry = EntryOf(path, false);
    struct stat st {};
    return entry &&
           ::fstatat(entry->folder.get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

bool HasCaseTwin(std::string_view path) {
    const auto resolved = detail::Resolve(path);
    if (!resolved) return false;
    const auto drives = detail::CurrentDrives();
    // Only the first drive whose host root contains the path is walked. Each component is checked
    // against the other names in the folder above it, from the root down.
    for (const Drive& drive : *drives) {
        if (!detail::IsUnder(*resolved, drive.hostRoot)) continue;
        fs::path folder = drive.hostRoot;
        for (const fs::path& part : resolved->lexically_relative(drive.hostRoot)) {
            if (detail::HasOtherSpelling(folder.native(), part.native())) return true;
            folder /= part;
        }
        return false;
    }
    return false;
}

bool CreateDirectory(std::string_view path) {
    const auto entry = EntryOf(path, false);
    if (!entry) return false;
    if (::mkdirat(entry->folder.get(), entry->name.c_str(), 0777) != 0) return FailErrno(errno);
    return true;
}

bool ForceDirectories(std::string_view path) {
    const auto host = detail::Resolve(path);
    if (!host) return false;
    const auto drives = detail::CurrentDrives();
    const auto drive = std::find_if(drives->begin(), drives->end(), [&](const Drive& d) {
        return detail::IsUnder(*host, d.hostRoot);
    });
    // A path outside every drive root fails as a missing path.
    if (drive == drives->end()) return Fail(ERROR_PATH_NOT_FOUND);
    // Level by level, each made in its parent opened beneath the drive root.
    fs::path level = drive->hostRoot;
    for (const fs::path& part : host->lexically_relative(drive->hostRoot)) {
        // Empty and "." components add no level.
        if (part.empty() || part == ".") continue;
        level /= part;
        const auto entry = detail::OpenEntryBeneath(level, false);
        if (!entry) return false;
        if (::mkdirat(entry->folder.get(), entry->name.c_str(), 0777) == 0) continue;
        struct stat st {};
        // An existing entry is accepted only when it is a folder, or a link to one, since this
        // fstatat follows links. Anything else ends the walk as a missing path.
        if (errno != EEXIST || ::fstatat(entry->folder.get(), entry->name.c_str(), &st, 0) != 0 ||
            !S_ISDIR(st.st_mode))
            return Fail(ERROR_PATH_NOT_FOUND);
    }
    return true;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    const auto source = detail::ResolveEntry(from);
    const auto target = detail::ResolveEntry(to);
    if (!source || !target) return false;
    const auto st = StatOf(*source);
    if (!st) return false;
    // Only a plain file is copied; a folder or device source is refused.
    if (!S_ISREG(st->st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // With failIfExists this fails early. The writer below is also built without replace, so a
    // target that appears in between still fails at Commit.
    if (const auto existing = StatOf(*target)) {
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        // Copying a file onto itself would only ask to replace it with itself.
        if (SameEntry(*existing, *st)) return Fail(ERROR_SHARING_VIOLATION);
    }
    Fd in = detail::OpenShared(source->host);
    if (!in.valid()) return false;
    FileWriter out(to, !failIfExists);
    if (!out.ok()) return false;
    // The buffer is one byte larger than the file, capped at 1 MiB. A 10-byte file gets 11 bytes,
    // so the first read takes it all and the second read returns 0 to end the loop.
    std::vector<char> buffer(
        std::min<std::size_t>(static_cast<std::size_t>(st->st_size) + 1, 1 << 20));
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FailErrno(errno);
        if (n == 0) break;
        if (!out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
    // Setting attributes_ makes Commit store the source's attributes instead of those of the file
    // being replaced.
    out.attributes_ = detail::AttributesOf(source->host, *st);
    // Copies the source's access and modification times; a failure here is not reported.
    const struct timespec times[2] = {st->st_atim, st->st_mtim};
    ::futimens(out.fd_, times);
    struct stat copy {};
    // The copy's permission bits are narrowed, so group and others get nothing the source denies
    // them.
    if (::fstat(out.fd_, &copy) != 0 ||
        ::fchmod(out.fd_, NoWiderThan(copy.st_mode, st->st_mode)) != 0)
        return FailErrno(errno);
    return out.Commit();
}

bool LimitAccessTo(std::string_view path, std::string_view original) {
    const auto allowed = StatOf(original);
    const auto entry = EntryOf(path, false);
    if (!allowed || !entry) return false;
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the type check below then
    // refuses it.
    Fd fd(::openat(entry->folder.get(), entry->name.c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return FailErrno(errno);
    if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    const mode_t mode = NoWiderThan(st.st_mode, allowed->st_mode);
    // fchmod runs only when the narrowed mode differs, so a file that is already narrow enough is
    // left untouched.
    if (mode != (st.st_mode & 07777) && ::fchmod(fd.get(), mode) != 0) return FailErrno(errno);
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    const auto resolvedSource = detail::ResolveEntry(from);
    const auto resolvedTarget = detail::ResolveEntry(to);
    if (!resolvedSource || !resolvedTarget) return false;
    const fs::path& source = resolvedSource->host;
    const fs::path& target = resolvedTarget->host;
    const auto existing = StatOf(*resolvedTarget);
    // Renaming an entry to another spelling of its own name only changes its case.
    const std::string newSpelling = LastName(to);
    // Example: moving C:\a.txt to C:\A.TXT resolves both to one host path, so the existing target
    // is the source itself and only the stored spelling changes.
    const bool caseChange =
        existing && source == target && newSpelling != "." && newSpelling != "..";
    if (existing && !caseChange) return Fail(ERROR_ALREADY_EXISTS);
    // The entry itself is moved, not what a link leads to.
    auto sourceEntry = detail::OpenEntryBeneath(source, false);
    // For a case change the target entry is opened on the source's own path and its name is then
    // swapped for the new spelling, so both names share one folder descriptor.
    auto targetEntry = detail::OpenEntryBeneath(caseChange ? source : target, false);
    if (!sourceEntry || !targetEntry) return false;
    if (caseChange) targetEntry->name = newSpelling;
    struct stat st {};
    if (::fstatat(sourceEntry->folder.get(), sourceEntry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
        0)
        return FailErrno(errno);
    // Holding the lock while renaming keeps a held file where it is.
    Fd lock;
    if (!LockEntry(*sourceEntry, st, lock)) return false;
    // A case change renames onto the same entry, which RENAME_NOREPLACE would refuse. Any other
    // move refuses a target that has appeared since the check above.
    const unsigned flags = caseChange ? 0 : RENAME_NOREPLACE;
    if (::renameat2(sourceEntry->folder.get(), sourceEntry->name.c_str(), targetEntry->folder.get(),
                    targetEntry->name.c_str(), flags) == 0) {
        // The executable marking goes by the entry's new host name.
        detail::MarkExecutableByName(caseChange ? source.parent_path() / newSpelling : target);
        return true;
    }
    // Only a plain file crosses host file systems. A folder or link that gets EXDEV fails with
    // that error.
    if (errno != EXDEV || !S_ISREG(st.st_mode)) return FailErrno(errno);
    // Another drive on another host file system: copy, then remove the original.
    lock.reset();
    if (!CopyFile(from, to, true)) return false;
    if (::unlinkat(sourceEntry->folder.get(), sourceEntry->name.c_str(), 0) == 0) return true;
    // The unlink error is recorded before the copy is removed, because removing it may change
    // errno. The source then stays, and the target is gone again.
    SetErrorFromErrno(errno);
    (void)::unlinkat(targetEntry->folder.get(), targetEntry->name.c_str(), 0);
    return false;
}

bool MoveFileEx(std::string_view from, std::string_view to, unsigned flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFile(from, to);
    const auto source = detail::ResolveEntry(from);
    const auto target = detail::ResolveEntry(to);
    if (!source || !target) return false;
    const auto existing = StatOf(*target);
    // With no existing target there is nothing to replace, and the plain move applies.
    if (!existing) return MoveFile(from, to);
    const auto moved = StatOf(*source);
    if (!moved) return false;
    if (!S_ISREG(moved->st_mode) || !MayReplace(*target)) return Fail(ERROR_ACCESS_DENIED);
    // Source and target already name one file, so the move counts as done.
    if (SameEntry(*moved, *existing)) return true;
    // Holding both locks while renaming: neither a held source nor a held target moves.
    Fd sourceLock = detail::OpenExclusive(source->host, O_RDONLY);
    if (!sourceLock.valid()) return false;
    Fd targetLock = detail::OpenExclusive(target->host, O_RDONLY);
    if (!targetLock.valid()) return false;
    // rename replaces the target in one step while both locks are held. Both descriptors close
    // when the function returns.
    if (::rename(source->host.c_str(), target->host.c_str()) != 0) return FailErrno(errno);
    detail::MarkExecutableByName(target->host);
    return true;
}

bool DeleteFile(std::string_view path) {
    const auto entry = EntryOf(path, false);
    if (!entry) return false;
    struct stat st {};
    if (::fstatat(entry->folder.get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FailErrno(errno);
    // The owner's write bit mirrors the read-only attribute, so a plain file without it counts as
    // read-only.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0))
        return Fail(ERROR_ACCESS_DENIED);
    Fd lock;
    // A link or other entry that is not a plain file needs no lock. A plain file that someone else
    // holds fails with a sharing violation.
    if (!LockEntry(*entry, st, lock)) return false;
    if (::unlinkat(entry->folder.get(), entry->name.c_str(), 0) != 0) return FailErrno(errno);
    return true;
}

bool RemoveDirectory(std::string_view path) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return false;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return false;
    const bool readOnly = detail::AttributesOf(*host, *st) & FILE_ATTRIBUTE_READONLY;
    // Drive roots and read-only folders are refused. A non-folder reports a missing path rather
    // than access denied. rmdir itself refuses a folder that is not empty.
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
    // Links are followed. STATX_BTIME asks for the birth time, and the returned mask tells whether
    // the file system supplied it.
    if (::statx(AT_FDCWD, host->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        SetErrorFromErrno(errno);
        return std::nullopt;
    }
    auto toTimespec = [](const struct statx_timestamp& t) {
        return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)};
    };
    // Without a birth time, the change time is reported as the creation time.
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
    // Only a read-only file is refused; folders get their time set.
    if (IsReadOnlyFile(*host, *st)) return Fail(ERROR_ACCESS_DENIED);
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes.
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
    // A read that fails after the open succeeded is reported as access denied, whatever errno
    // said.
    if (!data) SetLastError(ERROR_ACCESS_DENIED);
    return data;
}

bool WriteWholeFile(std::string_view path, std::string_view data) {
    FileWriter writer(path);
    return writer.ok() && writer.Write(data) && writer.Commit();
}

bool AppendToFile(std::string_view path, std::string_view data) {
    // Unlike the other writes, this one follows the last link of the path when the entry is
    // opened.
    const auto entry = EntryOf(path, true);
    if (!entry) return false;
    Fd fd(::openat(entry->folder.get(), entry->name.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return FailErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return FailErrno(errno);
    // Refused for anything but a plain file, and for a file without the owner's write bit, which
    // mirrors read-only.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return Fail(ERROR_ACCESS_DENIED);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return Fail(ERROR_SHARING_VIOLATION);
    // The size is taken again once the lock is held. A failed write then truncates back to the
    // length the file had when this append began, keeping data another appender added earlier.
    if (::fstat(fd.get(), &st) != 0) return FailErrno(errno);
    if (WriteAll(fd.get(), data)) return true;
    const int error = errno;
    // What was begun is taken off again, so the file stays as it was.
    (void)::ftruncate(fd.get(), st.st_size);
    return FailErrno(error);
}

FileWriter::FileWriter(std::string_view path, bool replace) : replace_(replace) {
    auto entry = EntryOf(path, true);
    if (!entry) return;
    const int folder = entry->folder.get();
    struct stat st {};
    // The existing target is examined without following a link, so a link is refused as not being
    // a plain file.
    if (::fstatat(folder, entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A pipe or device opened for writing could wait forever; a read-only
        // file is kept until its attribute is cleared.
        if (!replace) {
            SetLastError(ERROR_FILE_EXISTS);
            return;
        }
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return;
        }
        Fd lock;
        if (!LockEntry(*entry, st, lock)) return;
        // The lock stays in lock_ until Discard, so nobody else takes the old file while the new
        // one is being written.
        lock_ = lock.release();
    } else if (errno != ENOENT) {
        SetErrorFromErrno(errno);
        return;
    }
    // Up to 100 names are tried. Only a name clash (EEXIST) moves on to the next name; any other
    // error stops at once.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = TempName();
        fd_ = ::openat(folder, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        SetErrorFromErrno(errno);
        // Discard also closes the lock taken above.
        Discard();
        return;
    }
    // Ownership of the folder descriptor passes to the writer. folder_ is set only on success, so
    // a failed constructor holds nothing.
    folder_ = entry->folder.release();
    name_ = std::move(entry->name);
}

FileWriter::~FileWriter() {
    Discard();
}

// The temporary is closed and unlinked only while fd_ is open. Every descriptor ends at -1, so a
// second Discard does nothing.
void FileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlinkat(folder_, temp_.c_str(), 0);
    }
    for (int* fd : {&fd_, &lock_, &folder_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool FileWriter::Write(std::string_view data) {
    // A writer that failed or was discarded refuses further writes.
    if (fd_ < 0) return false;
    if (WriteAll(fd_, data)) return true;
    SetErrorFromErrno(errno);
    // A failed write discards everything, so later Write and Commit calls fail too.
    Discard();
    return false;
}

bool FileWriter::Commit() {
    if (fd_ < 0) return false;
    // The new file takes the attributes asked for, else those of the file it
    // replaces (archived, as any written file), else a new file's.
    std::optional<std::uint32_t> attributes = attributes_;
    struct stat mode {};
    if (::fstat(fd_, &mode) != 0) return FailErrno(errno);
    // Only when an existing file is being replaced, and only when CopyFile gave no attributes.
    if (!attributes && lock_ >= 0) {
        struct stat old {};
        if (::fstat(lock_, &old) == 0) {
            attributes = detail::AttributesOf(DescriptorPath(lock_), old) | FILE_ATTRIBUTE_ARCHIVE;
            // The old permission bits go into the status handed to StoreAttributes, in place of
            // the new file's own.
            mode.st_mode = (mode.st_mode & ~mode_t{07777}) | (old.st_mode & 07777);
        }
    }
    // Attributes are stored through the descriptor's proc path, on the new file before it has its
    // final name. A failure discards the writer and reports the error StoreAttributes set.
    if (attributes && !detail::StoreAttributes(DescriptorPath(fd_), mode, *attributes)) {
        const unsigned error = GetLastError();
        Discard();
        return Fail(error);
    }
    // Windows runs files by their extension: a program written here can be started.
    const std::string extension = LowerCase(fs::path(name_).extension().string());
    if (extension == ".exe" || extension == ".com" || extension == ".bat" || extension == ".cmd") {
        struct stat now {};
        const mode_t execute =
            (::fstat(fd_, &now) == 0) ? (now.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2 : 0;
        if (execute != 0) (void)::fchmod(fd_, (now.st_mode | execute) & 07777);
    }
    const int fd = fd_;
    // fd_ is cleared before closing, so Discard neither closes the file twice nor unlinks the
    // temporary after a successful rename.
    fd_ = -1;
    // A failed close may mean the data never reached the disk. The temporary is therefore removed
    // and the target left as it was.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlinkat(folder_, temp_.c_str(), 0);
        Discard();
        return FailErrno(error);
    }
    // Without replace, a target that has appeared since construction makes the rename fail instead
    // of being overwritten.
    const unsigned flags = replace_ ? 0 : RENAME_NOREPLACE;
    if (::renameat2(folder_, temp_.c_str(), folder_, name_.c_str(), flags) != 0) {
        const int error = errno;
        ::unlinkat(folder_, temp_.c_str(), 0);
        Discard();
        return FailErrno(error);
    }
    // Closing lock_ here lets go of the old file only after the new file has taken its name.
    Discard();
    return true;
}

DenyWriteLock::DenyWriteLock(std::string_view path) : DenyWriteLock(path, false) {}

DenyWriteLock::DenyWriteLock(std::string_view path, bool denyReading) {
    const auto resolved = detail::ResolveEntry(path);
    if (!resolved) return;
    const fs::path* host = &resolved->host;
    const auto st = StatOf(*resolved);
    if (!st) return;
    // Only a plain file can be held; a folder or device fails with access denied.
    if (!S_ISREG(st->st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return;
    }
    // Either way the descriptor is open for reading. denyReading picks the exclusive opening,
    // otherwise the shared one.
    Fd fd = denyReading ? detail::OpenExclusive(*host, O_RDONLY) : detail::OpenShared(*host);
    fd_ = fd.release();
}

DenyWriteLock::DenyWriteLock(DenyWriteLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DenyWriteLock& DenyWriteLock::operator=(DenyWriteLock&& other) noexcept {
    // Self-assignment is skipped, since release would close the very descriptor being kept.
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

// Files and folders with Windows semantics on the mapped drives (see Paths.h).
//
// Every path is a Windows drive path. Rules that Linux lacks are enforced here,
// also when running as root:
// - a read-only file cannot be deleted or overwritten until the attribute is cleared;
// - a file held with deny-write sharing (DenyWriteLock, or a running program's own
//   file, see Processes.h) cannot be deleted or overwritten by any process until
//   the holder lets go or ends (advisory flock); a file held with DenyAllLock cannot
//   even be read;
// - a move never replaces an existing target;
// - a folder is removed only when it is empty.
// Windows has no execute bit: a plain file whose name ends in .exe, .com, .bat or
// .cmd becomes executable when it is written, copied or renamed to that name.
// Attributes (read-only, hidden, system, archive) live beside the file in an
// extended attribute, so they survive across processes; read-only is mirrored in
// the host mode bits.
//
// Every write goes through a folder opened beneath its drive root, so a folder
// swapped for a link while the write is under way cannot lead it out of the
// drives. A file is replaced by writing a new file beside it and renaming that
// over the old one: a write that fails (a full disk, a size limit) removes what
// it began and leaves the old file whole.
//
// Failures return false / nullopt / INVALID_FILE_ATTRIBUTES and set GetLastError()
// to their real cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum : std::uint32_t {
    FILE_ATTRIBUTE_READONLY = 0x01,
    FILE_ATTRIBUTE_HIDDEN = 0x02,
    FILE_ATTRIBUTE_SYSTEM = 0x04,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,  // given alone: no attribute at all
};
constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Error codes of the failures above (the values Windows uses).
enum : unsigned {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_WRITE_PROTECT = 19,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_FILE_EXISTS = 80,
    ERROR_DISK_FULL = 112,
    ERROR_INVALID_NAME = 123,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_FILE_TOO_LARGE = 223,
};
// The error of the last failed call on this thread.
unsigned GetLastError();

// 100-nanosecond units since 1601-01-01 UTC.
using FILETIME = std::uint64_t;

[[nodiscard]] bool FileExists(std::string_view path);       // an existing file (not a folder)
[[nodiscard]] bool DirectoryExists(std::string_view path);  // an existing folder (a drive root too)
// An existing plain file named by the path itself: not a link, a pipe or a device.
[[nodiscard]] bool IsPlainFile(std::string_view path);
// True when some name along the path has another spelling in its folder that
// differs only in letter case ("A.txt" beside "a.txt"): such a path cannot be
// told apart from its twin once either of them is moved away.
[[nodiscard]] bool HasCaseTwin(std::string_view path);

// Creates one folder level; false when it exists already or its parent is missing.
[[nodiscard]] bool CreateDirectory(std::string_view path);
// Creates every missing level; true when the folder exists afterwards.
[[nodiscard]] bool ForceDirectories(std::string_view path);

// Copies a file with its attributes and last-write time. An existing target is
// replaced unless failIfExists; a read-only or locked target is never replaced.
// The copy gives the host's other users no access that the source denies them.
[[nodiscard]] bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
// Takes from the file at path every host access (read, write, run) that the file at
// original denies its group or others: a file written in place of a document
// exposes it no more than the document did. The owner keeps reading and writing.
[[nodiscard]] bool LimitAccessTo(std::string_view path, std::string_view original);
// Moves or renames a file or folder; never replaces an existing target. A locked
// file cannot be moved.
[[nodiscard]] bool MoveFile(std::string_view from, std::string_view to);
// MoveFile, and with MOVEFILE_REPLACE_EXISTING a file may replace an existing file
// in one step (readers see the old or the new file, never a mix); a read-only or
// locked target, or one that is not a plain file, is not replaced.
enum : unsigned { MOVEFILE_REPLACE_EXISTING = 0x1 };
[[nodiscard]] bool MoveFileEx(std::string_view from, std::string_view to, unsigned flags);
// Deletes a file; refused for read-only and locked files and for folders.
[[nodiscard]] bool DeleteFile(std::string_view path);
// Removes an empty folder.
[[nodiscard]] bool RemoveDirectory(std::string_view path);

// FILE_ATTRIBUTE_* of a file or folder (FILE_ATTRIBUTE_DIRECTORY for folders;
// FILE_ATTRIBUTE_NORMAL for a file without attributes).
[[nodiscard]] std::uint32_t GetFileAttributes(std::string_view path);
// Sets read-only, hidden, system and archive; FILE_ATTRIBUTE_NORMAL or 0 clears them.
[[nodiscard]] bool SetFileAttributes(std::string_view path, std::uint32_t attributes);

struct FileTimes {
    FILETIME creation = 0;  // the host's birth time when known, else the change time
    FILETIME lastAccess = 0;
    FILETIME lastWrite = 0;
};
[[nodiscard]] std::optional<FileTimes> GetFileTimes(std::string_view path);
[[nodiscard]] bool SetFileLastWriteTime(std::string_view path, FILETIME lastWrite);

// The whole content of a file.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view path);
// Creates or replaces a file with data; refused for read-only and locked files and
// for anything but a plain file.
[[nodiscard]] bool WriteWholeFile(std::string_view path, std::string_view data);
// Appends data to a file, creating it; on failure the file keeps its old length.
[[nodiscard]] bool AppendToFile(std::string_view path, std::string_view data);

// A file written in pieces: the data goes to a new hidden file beside the target,
// which Commit renames over it. Until then the target is untouched, and a writer
// dropped without Commit removes what it wrote. A replaced file keeps its
// attributes; a read-only, locked or non-plain target is refused at once.
class FileWriter {
  public:
    // replace false: Commit fails when the target exists by then.
    explicit FileWriter(std::string_view path, bool replace = true);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    // False when the target cannot be written; GetLastError() says why.
    bool ok() const { return fd_ >= 0; }
    [[nodiscard]] bool Write(std::string_view data);
    [[nodiscard]] bool Commit();

  private:
    friend bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
    void Discard();

    std::optional<std::uint32_t> attributes_;  // given by CopyFile: the source's
    int folder_ = -1;                          // the target's folder, opened beneath its drive root
    int fd_ = -1;                              // the new file
    int lock_ = -1;     // the file being replaced, held so that nobody else takes it
    std::string name_;  // the target's name in its folder
    std::string temp_;  // the new file's name in the same folder
    bool replace_ = true;
};

// One entry of a folder search.
struct SearchRec {
    std::string name;              // the entry's own name, as stored
    std::uint32_t attributes = 0;  // FILE_ATTRIBUTE_*; FILE_ATTRIBUTE_NORMAL is not reported
    std::uint64_t size = 0;        // 0 for folders
    FILETIME lastWrite = 0;
    bool isDirectory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// A folder search over "folder\*.*" or "folder\*.doc" (wildcards "*" and "?" in the
// last component; "*.*" matches every name), in case-insensitive name order, with
// "." and ".." first for folders other than a drive root. Plain files and read-only
// and archive entries are always found; hidden, system and folder entries only when
// their bit is in the attribute mask (255 admits everything).
class FileSearch {
  public:
    // False when nothing matches or the folder does not exist.
    bool FindFirst(std::string_view pattern, std::uint32_t attributeMask, SearchRec& found);
    // False after the last entry.
    bool FindNext(SearchRec& found);
    void FindClose();

  private:
    std::vector<SearchRec> entries_;
    std::size_t next_ = 0;
};

// Every entry FileSearch would find, in its order.
[[nodiscard]] std::vector<SearchRec> FindAll(std::string_view pattern, std::uint32_t attributeMask);

// Holds a file open with deny-write sharing: while it lives no process can delete,
// move or overwrite the file. Other readers are allowed.
class DenyWriteLock {
  public:
    DenyWriteLock() = default;
    // Fails (held() false) when the file is missing or someone writes it or holds it.
    explicit DenyWriteLock(std::string_view path);
    DenyWriteLock(DenyWriteLock&& other) noexcept;
    DenyWriteLock& operator=(DenyWriteLock&& other) noexcept;
    DenyWriteLock(const DenyWriteLock&) = delete;
    DenyWriteLock& operator=(const DenyWriteLock&) = delete;
    ~DenyWriteLock();

    bool held() const { return fd_ >= 0; }
    // The host descriptor, open for reading.
    int fd() const { return fd_; }
    void release();

  protected:
    DenyWriteLock(std::string_view path, bool denyReading);

  private:
    int fd_ = -1;
};

// Holds a file open with no sharing at all: while it lives no other holder, reader,
// writer or deleter gets at the file (a "locked" file).
class DenyAllLock : public DenyWriteLock {
  public:
    DenyAllLock() = default;
    // Fails (held() false) when the file is missing or anyone else holds it.
    explicit DenyAllLock(std::string_view path) : DenyWriteLock(path, true) {}
};

}  // namespace win

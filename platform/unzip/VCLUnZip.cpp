/*
 * Extracts a zip archive with libzip into DestDir: UnZip opens the archive, resolves the real host
 * folder of DestDir, then runs an Extraction over every entry in index order, pumping messages
 * between entries. Each entry passes the name checks, the kind and size checks, and a check that
 * every folder it needs resolves inside the canonical destination. A file is written to a
 * temporary file in its target folder and then moved onto the target name. Refusals are collected
 * per entry without stopping the run, and UnZip throws one EUnZipError summing them up once all
 * entries were tried.
 */
#include "unzip/VCLUnZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>

#include "unzip/EntryName.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/Paths.h"

namespace fs = std::filesystem;

namespace unzip {

namespace {

// zip_discard closes the archive without writing anything back, in keeping with the read-only
// open.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryStream = std::unique_ptr<zip_file_t, EntryCloser>;

// A reason an entry was not extracted.
struct Refusal {
    std::string reason;
};

// True when path equals root or lies below it, compared name by name.
bool IsUnder(const fs::path& path, const fs::path& root) {
    // Walks both paths element by element; example: /d/out/a is under /d/out, while /d/outer is
    // not, since outer differs from out as a whole name.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

// A host file that is removed again unless it is kept.
class TempFile {
  public:
    // mkostemp replaces XXXXXX in place, so the pattern is copied into a mutable string and the
    // chosen name is read back from it.
    explicit TempFile(const fs::path& folder) : host_(folder / "~unzip.XXXXXX") {
        std::string pattern = host_.string();
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        host_ = pattern;
        // mkostemp creates the file as 0600; fchmod gives it the mode a normal creation would,
        // 0666 less the umask, for example 0644 under umask 022.
        if (fd_ >= 0) ::fchmod(fd_, 0666 & ~CurrentUmask());
    }
    ~TempFile() {
        Close();
        // Unless kept, the file is removed, including after a failed copy or a failed move.
        if (!kept_) ::unlink(host_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const fs::path& host() const { return host_; }
    bool Close() {
        // Closing twice does no harm: fd_ is -1 after the first call, which then counts as
        // success.
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }
    void Keep() { kept_ = true; }

  private:
    // The process's file mode mask, read without changing it (umask() would, for
    // a moment, for every thread).
    static mode_t CurrentUmask() {
        // Read once per process and cached; the value after the six characters of "Umask:" is
        // parsed as octal, and 022 is assumed when no such line is found.
        static const mode_t mask = [] {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line))
                if (line.starts_with("Umask:"))
                    return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            return static_cast<mode_t>(022);
        }();
        return mask;
    }
    fs::path host_;
    int fd_ = -1;
    bool kept_ = false;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried; a short write advances the data and loops
        // for the rest.
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write also counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One UnZip call: the open archive and where it goes.
class Extraction {
  public:
    Extraction(TVCLUnZip& options, zip_t* archive, fs::path destHost,
               std::vector<EntryFailure>& failures)
        : options_(options),
          archive_(archive),
          destHost_(std::move(destHost)),
          failures_(failures) {}

    int Run() {
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            ExtractEntry(static_cast<zip_uint64_t>(i));
            // Messages are pumped after each entry so the user interface stays responsive during a
            // long extraction.
            win::ProcessMessages();
        }
        // Counts only the files actually written; folders and declined replacements are not
        // counted.
        return written_;
    }

  private:
    void ExtractEntry(zip_uint64_t index) {
        // ZIP_FL_ENC_GUESS lets libzip work out the name's encoding and return UTF-8; a missing
        // name becomes empty, which the name check refuses.
        const char* rawName = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
        const std::string name = rawName ? rawName : "";
        if (auto refusal = Extract(index, name)) failures_.push_back({name, refusal->reason});
    }

    std::optional<Refusal> Extract(zip_uint64_t index, const std::string& name) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, index, 0, &st) != 0) return Refusal{ArchiveError()};
        auto checked = detail::CheckEntryName(name);
        if (auto* reason = std::get_if<std::string>(&checked)) return Refusal{*reason};
        const detail::EntryPath& path = std::get<detail::EntryPath>(checked);
        // The name is checked before the kind, so an entry with a bad name reports the name's
        // reason even when it is also a link.
        if (auto refusal = CheckKind(index, st)) return refusal;
        if (path.isFolder) {
            // Without RecreateDirs, folder entries are skipped silently and files land directly in
            // DestDir.
            if (!options_.RecreateDirs) return std::nullopt;
            return MakeFolders(path.names, path.names.size()).second;
        }
        const auto [folder, refusal] =
            MakeFolders(path.names, options_.RecreateDirs ? path.names.size() - 1 : 0);
        if (refusal) return refusal;
        return ExtractFile(index, st, folder, path.names.back());
    }

    // Links, devices and encrypted entries are never extracted; neither is an
    // entry that declares more than the limit.
    std::optional<Refusal> CheckKind(zip_uint64_t index, const zip_stat_t& st) {
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return Refusal{"the entry is encrypted"};
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix, the upper 16 bits of the external attributes hold the
            // st_mode; type 0 means no type was recorded and is let through.
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return Refusal{"the entry is a link or a device"};
        }
        // This checks only the declared size; CopyEntry counts the actual bytes against the same
        // limit in case the header understates them.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntrySize)
            return Refusal{"the entry is larger than the limit"};
        return std::nullopt;
    }

    // A folder under DestDir that is known to stay inside it.
    struct Folder {
        std::string windowsPath;  // with its trailing "\\"
        fs::path host;
    };

    // Creates the first `levels` folders of names under DestDir, each checked to
    // stay inside it, and gives the deepest. Folders checked once are remembered
    // for the rest of the archive.
    std::pair<Folder, std::optional<Refusal>> MakeFolders(const std::vector<std::string>& names,
                                                          std::size_t levels) {
        // Every walk starts at DestDir, whose canonical host path is destHost_.
        Folder folder{win::IncludeTrailingBackslash(options_.DestDir), destHost_};
        for (std::size_t i = 0; i < levels; ++i) {
            const std::string path = folder.windowsPath + names[i];
            // Cache keys are upper-cased, so A/x and a/x share one checked folder, as names do on
            // Windows.
            if (const auto known = folders_.find(win::UpperCase(path)); known != folders_.end()) {
                folder = known->second;
                continue;
            }
            // The confinement check runs before creation, so an existing link among the folders is
            // resolved and checked before anything is created through it.
            if (!Confined(path)) return {folder, Refusal{"the folder leads out of DestDir"}};
            if (!win::DirectoryExists(path) && !win::CreateDirectory(path))
                return {folder, Refusal{"the folder " + path + " cannot be created"}};
            const auto host = win::ToHostPath(path);
            if (!host) return {folder, Refusal{"the folder " + path + " cannot be reached"}};
            folder = Folder{path + '\\', *host};
            folders_.emplace(win::UpperCase(path), folder);
        }
        return {folder, std::nullopt};
    }

    // The path resolves, links followed, to a place inside DestDir.
    bool Confined(const std::string& windowsPath) const {
        const auto host = win::ToHostPath(windowsPath);
        if (!host) return false;
        std::error_code ec;
        // weakly_canonical resolves links in the part that exists and keeps the rest as written,
        // so a folder that is not created yet can still be checked.
        const fs::path real = fs::weakly_canonical(*host, ec);
        // A path that resolves to DestDir itself is refused as well.
        return !ec && IsUnder(real, destHost_) && real != destHost_;
    }

    std::optional<Refusal> ExtractFile(zip_uint64_t index, const zip_stat_t& st,
                                       const Folder& folder, const std::string& name) {
        const std::string target = folder.windowsPath + name;
        const auto targetHost = win::ToHostPath(target);
        // The target must sit directly in the checked folder; a name that maps anywhere else on
        // the host is refused.
        if (!targetHost || targetHost->parent_path() != folder.host)
            return Refusal{"the file cannot be reached"};
        struct stat existing {};
        // lstat rather than stat, so a link at the target is seen as the link itself.
        const bool found = ::lstat(targetHost->c_str(), &existing) == 0;
        // A link already in the folder is replaced itself, but never followed out.
        if (found && S_ISLNK(existing.st_mode) && !Confined(target))
            return Refusal{"the file leads out of DestDir"};
        // Only a regular file or a link may be replaced; any other kind of object found there is
        // refused next.
        const bool exists = found && (S_ISREG(existing.st_mode) || S_ISLNK(existing.st_mode));
        if (found && !exists) return Refusal{"a folder or device has that name"};
        // A declined replacement is not a failure: the entry is skipped and not reported.
        if (exists && !MayReplace(target)) return std::nullopt;
        // The temporary file lives in the target folder, so the later move stays within that one
        // folder.
        TempFile temp(folder.host);
        if (!temp.valid()) return Refusal{"no temporary file can be made in " + folder.windowsPath};
        if (auto refusal = CopyEntry(index, temp.fd())) return refusal;
        // The modification time is copied only when libzip gives a positive one; UTIME_OMIT leaves
        // the access time unchanged.
        if ((st.valid & ZIP_STAT_MTIME) && st.mtime > 0) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
            ::futimens(temp.fd(), times);
        }
        // The close is checked because a failed close can report a write that never reached the
        // file.
        if (!temp.Close()) return Refusal{"the temporary file cannot be written"};
        const std::string tempPath = folder.windowsPath + temp.host().filename().string();
        const bool placed = exists
                                ? win::MoveFileEx(tempPath, target, win::MOVEFILE_REPLACE_EXISTING)
                                : win::MoveFile(tempPath, target);
        if (!placed)
            return Refusal{"the file cannot be replaced (read-only, in use or made meanwhile)"};
        // Keep stops the destructor from unlinking the temporary name after the move.
        temp.Keep();
        ++written_;
        return std::nullopt;
    }

    // Asks, or follows the mode, whether an existing file is to be replaced.
    bool MayReplace(const std::string& target) const {
        switch (options_.OverwriteMode) {
            case TUZOverwriteMode::Always:
                return true;
            case TUZOverwriteMode::Never:
                return false;
            case TUZOverwriteMode::Prompt:
                break;
        }
        // Prompt mode asks once for each existing file; only Yes replaces it.
        const std::u16string text = u"Replace existing file " + win::Utf8ToWide(target) + u"?";
        return win::MessageBox(0, text, u"File Exists Alert",
                               win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
    }

    // Streams the entry's bytes into fd. libzip checks the CRC on the last read.
    std::optional<Refusal> CopyEntry(zip_uint64_t index, int fd) {
        // EntryCloser closes the stream on every return.
        EntryStream entry(zip_fopen_index(archive_, index, 0));
        if (!entry) return Refusal{ArchiveError()};
        static constexpr std::size_t kChunk = 1 << 16;
        auto buffer = std::make_unique<char[]>(kChunk);
        std::uint64_t total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.get(), kChunk);
            // A read error, a CRC mismatch on the final read included, refuses the entry; TempFile
            // then removes the partial file.
            if (n < 0) return Refusal{zip_error_strerror(zip_file_get_error(entry.get()))};
            if (n == 0) return std::nullopt;
            total += static_cast<std::uint64_t>(n);
            // The running total catches an entry that unpacks to more than it declared; reading
            // stops at the first chunk past the limit.
            if (total > kMaxEntrySize) return Refusal{"the entry unpacks to more than the limit"};
            if (!WriteAll(fd, buffer.get(), static_cast<std::size_t>(n)))
                return Refusal{"the temporary file cannot be written"};
        }
    }

    std::string ArchiveError() const { return zip_error_strerror(zip_get_error(archive_)); }

    TVCLUnZip& options_;
    zip_t* archive_;
    fs::path destHost_;
    std::vector<EntryFailure>& failures_;
    std::unordered_map<std::string, Folder> folders_;  // by upper-cased Windows path
    int written_ = 0;
};

Archive OpenArchive(const std::string& zipName) {
    const auto host = win::ToHostPath(zipName);
    if (!host) throw EUnZipError("Cannot open archive " + zipName + ": not on a mapped drive");
    int error = 0;
    // ZIP_CHECKCONS has libzip run extra consistency checks, so an inconsistent archive is refused
    // at open.
    zip_t* archive = zip_open(host->c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t details;
        // zip_open reports its failure only as a code, so a zip_error_t is built from it to get
        // the text and then released.
        zip_error_init_with_code(&details, error);
        const std::string text = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw EUnZipError("Cannot open archive " + zipName + ": " + text);
    }
    return Archive(archive);
}

fs::path DestinationHost(const std::string& destDir) {
    if (!win::DirectoryExists(destDir) && !win::ForceDirectories(destDir))
        throw EUnZipError("Cannot create folder " + destDir);
    const auto host = win::ToHostPath(destDir);
    std::error_code ec;
    // canonical needs the folder to exist, which the step above ensures; links in DestDir are
    // resolved so that the later confinement checks compare real paths.
    fs::path real = host ? fs::canonical(*host, ec) : fs::path();
    if (!host || ec) throw EUnZipError("Cannot reach folder " + destDir);
    return real;
}

}  // namespace

int TVCLUnZip::UnZip() {
    // Failures of an earlier call are dropped first.
    failures_.clear();
    // The archive is opened before anything else, so a missing archive throws before DestDir is
    // created.
    Archive archive = OpenArchive(ZipName);
    // Without DoAll the archive is still opened and checked, but nothing is extracted and 0 is
    // returned.
    if (!DoAll) return 0;
    Extraction extraction(*this, archive.get(), DestinationHost(DestDir), failures_);
    const int written = extraction.Run();
    // Only the first failure is named in the message and the others are counted; example: three
    // failures add "(and 2 more)". Files written before the throw stay in place.
    if (!failures_.empty())
        throw EUnZipError("Cannot extract " + failures_.front().entry + " from " + ZipName + ": " +
                          failures_.front().reason +
                          (failures_.size() > 1
                               ? " (and " + std::to_string(failures_.size() - 1) + " more)"
                               : ""));
    return written;
}

}  // namespace unzip

// The unzip component: extracts a ZIP archive into a folder on the mapped drives.
//
//   unzip::TVCLUnZip unZip;
//   unZip.DestDir = "C:\\Tavilo\\";
//   unZip.ZipName = "C:\\Tavilo\\Tavilo.zip";
//   unZip.RecreateDirs = true;   // stored folders are recreated under DestDir
//   unZip.DoAll = true;          // every entry
//   unZip.UnZip();
//
// An entry whose file exists already is handled by OverwriteMode: Prompt (the
// default) asks "Replace existing file <path>?" in a Yes/No message box captioned
// "File Exists Alert" through the dialog service; Always replaces, Never keeps.
//
// Archives are untrusted. Each entry is written to a temporary file beside its
// target and replaces the target only once all of it was read and its CRC checked
// out, so a damaged entry never costs the old file. Nothing is written outside
// DestDir: names with "..", rooted names, drive letters, characters or device names
// Windows forbids, links and devices, encrypted entries and entries larger than
// kMaxEntrySize are refused, and a folder or link inside DestDir cannot lead a
// write elsewhere. Refused and failed entries are skipped; the others are still
// extracted, and UnZip reports the failures at the end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace unzip {

enum class TUZOverwriteMode { Prompt, Always, Never };

// An archive that cannot be read, or entries that were not extracted.
class EUnZipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct EntryFailure {
    std::string entry;   // the entry's name in the archive (UTF-8)
    std::string reason;  // why it was not extracted
};

// The largest entry extracted, declared or actually read (a guard against archives
// that unpack to far more than they hold).
constexpr std::uint64_t kMaxEntrySize = std::uint64_t{1} << 30;

class TVCLUnZip {
  public:
    std::string ZipName;        // the archive, a drive path
    std::string DestDir;        // the folder to extract into, a drive path; made when missing
    bool RecreateDirs = false;  // false: every file lands directly in DestDir
    bool DoAll = false;         // true: every entry; false: none is selected
    TUZOverwriteMode OverwriteMode = TUZOverwriteMode::Prompt;

    // Extracts the selected entries and returns how many files were written.
    // Raises EUnZipError when the archive cannot be opened or read, and, after
    // every other entry was handled, when some entry was refused or failed.
    int UnZip();

    // The entries the last UnZip refused or could not extract.
    const std::vector<EntryFailure>& Failures() const { return failures_; }

  private:
    std::vector<EntryFailure> failures_;
};

}  // namespace unzip

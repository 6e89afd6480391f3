/*
 * Implements the shared file helpers on top of the converter-wide state. Target paths come from
 * SourceRoot and DestinationRoot, temporary names from TempFolder, and results go to MainWindow.
 * The encoding checks read two leading bytes of a file (DetectFileEncoding) or scan up to 4096
 * bytes already in memory (IsOtherUtf16). The text helpers turn UTF-16 into byte text with numeric
 * references, and file times into local date strings.
 */
#include "conversion/FileRoutines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "conversion/State.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Messages.h"
#include "win/Paths.h"

namespace tavilo {
namespace {

// Walks each backslash of relative and creates DestinationRoot plus the prefix up to it, so
// parents come before children; the part after the last backslash is the file and is never
// created. Example: "docs\a\x.doc" creates "docs\" then "docs\a\".
void CreateFoldersAlong(const std::string& relative) {
    for (std::size_t slash = relative.find('\\'); slash != std::string::npos;
         slash = relative.find('\\', slash + 1)) {
        const std::string folder = DestinationRoot + relative.substr(0, slash + 1);
        if (win::DirectoryExists(folder)) continue;
        if (!win::CreateDirectory(folder))
            throw std::runtime_error("cannot create the folder " + folder);
    }
}

void AppendReference(std::string& out, std::uint32_t codePoint) {
    out += "&#";
    out += std::to_string(codePoint);
    out += ';';
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string MakeTargetPath(const std::string& path, bool createFolders) {
    const std::size_t rootLength = SourceRoot.size();
    // The prefix match ignores case: with SourceRoot "c:\src\", "C:\SRC\d\f.txt" gives
    // DestinationRoot followed by "d\f.txt".
    if (path.size() < rootLength || !win::SameText(path.substr(0, rootLength), SourceRoot))
        throw std::invalid_argument("the path " + path + " does not lie under " + SourceRoot);
    const std::string relative = path.substr(rootLength);
    const std::string target = DestinationRoot + relative;
    // Folders are walked only when the target's own folder is missing.
    if (createFolders && !win::DirectoryExists(win::ExtractFilePath(target)))
        CreateFoldersAlong(relative);
    return target;
}

std::string MakeTempFileName(const std::string& path) {
    // The name depends only on the extension, so two files with the same extension share one
    // temporary file.
    return TempFolder + "Temp" + win::ExtractFileExt(path);
}

void ForceDeleteFile(const std::string& path) {
    if (!win::FileExists(path)) return;
    // A file that will not go shows up when its replacement is written.
    (void)win::SetFileAttributes(path, win::FILE_ATTRIBUTE_ARCHIVE);
    (void)win::DeleteFile(path);
}

std::uint8_t DetectFileEncoding(const std::string& path) {
    // Opened as a reader that lets others read too; a file that someone holds
    // exclusively, or is writing, cannot be opened.
    const win::DenyWriteLock file(path);
    if (!file.held()) return kEncodingOther;
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) throw std::runtime_error("cannot read " + path);
    if (info.st_size < 3) return kEncodingOther;
    unsigned char head[2] = {0, 0};
    ssize_t got = -1;
    do {
        got = ::pread(file.fd(), head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof head)) throw std::runtime_error("cannot read " + path);
    if (head[0] == 0xEF) return kEncodingUtf8;
    if (head[0] == 0xFF && head[1] == 0xFE) return kEncodingUtf16Le;
    return kEncodingOther;
}

bool IsOtherUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFE\xFF")) return true;
    // The little-endian mark alone: an empty UTF-16 text, too short for DetectFileEncoding.
    if (bytes == "\xFF\xFE") return true;
    // The NULs of the ASCII units stand on one side of each byte pair; NULs that
    // pad 8-bit text stand on both. The start of the text tells.
    const std::string_view sample = bytes.substr(0, 4096);
    std::size_t nuls[2] = {0, 0};
    for (std::size_t i = 0; i < sample.size(); ++i)
        if (sample[i] == '\0') ++nuls[i % 2];
    const std::size_t more = std::max(nuls[0], nuls[1]), fewer = std::min(nuls[0], nuls[1]);
    // Example: "A\0B\0" has 2 NULs at odd positions and 0 at even ones, so 2 > 0 and 32 >= 4 give
    // true. At least one sample byte in 16 must be a NUL on the dominant side.
    return more > 4 * fewer && more * 16 >= sample.size();
}

void ReportFileResult(std::int32_t index, bool converted) {
    try {
        win::SendMessage(MainWindow, WM_FILE_RESULT, static_cast<win::WPARAM>(index),
                         converted ? 0 : 1);
    } catch (const std::exception&) {
        // The run goes on whatever the wizard's list made of the message.
    }
}

std::string WideToNumericEntities(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Units 128..191 are also written as single raw bytes, not as references.
        if (unit < 192) {
            out += static_cast<char>(unit);
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const std::uint32_t high = unit - 0xD800u;
            const std::uint32_t low = text[++i] - 0xDC00u;
            // Example: D83D DE00 gives high 0x3D and low 0x200, so 0x10000 + 0xF600 = 128512,
            // written "&#128512;". A lone surrogate falls to the else branch as its own reference.
            AppendReference(out, 0x10000 + (high << 10 | low));
        } else {
            AppendReference(out, unit);
        }
    }
    return out;
}

std::string FileTimeToText(std::uint64_t fileTime) {
    if (fileTime == 0) return "-";
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    const auto seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

}  // namespace tavilo

// Small routines that the engines and the wizard share: target paths, the
// temporary repair name, forced deletion, encoding detection of text files, the
// file-result message, numeric character references and file-time text. Paths
// are Windows drive paths (platform/win).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavilo {

// The path's place under DestinationRoot: DestinationRoot followed by the path
// without its SourceRoot prefix (letter case ignored). With createFolders, the
// missing folders between DestinationRoot and the file are created; neither
// DestinationRoot nor the file is. Throws std::invalid_argument, creating
// nothing, when the path does not begin with SourceRoot, and std::runtime_error
// when a folder cannot be created.
std::string MakeTargetPath(const std::string& path, bool createFolders);

// TempFolder followed by "Temp" and the path's extension with its dot: every
// Office file is repaired under one name per extension.
std::string MakeTempFileName(const std::string& path);

// Deletes an existing file, read-only, hidden or system ones included. Failures
// are ignored (a file held open by another program stays).
void ForceDeleteFile(const std::string& path);

constexpr std::uint8_t kEncodingUtf16Le = 0;
constexpr std::uint8_t kEncodingUtf8 = 1;
constexpr std::uint8_t kEncodingOther = 2;

// The encoding of a text file from its first bytes: kEncodingUtf8 when the first
// byte is 0xEF, kEncodingUtf16Le for FF FE, else kEncodingOther, which is also
// the answer for files shorter than 3 bytes and files that cannot be opened. A
// read error after the file was opened throws std::runtime_error.
std::uint8_t DetectFileEncoding(const std::string& path);

// Whether the bytes of a file that DetectFileEncoding did not take for UTF-16LE
// are UTF-16 all the same: big-endian after its mark FE FF, the little-endian
// mark FF FE alone (an empty text, too short for DetectFileEncoding), or either byte order
// without a mark, told by its NUL bytes: one in every unit of the ASCII range,
// on the same side of each byte pair (8-bit and UTF-8 text hold none but as
// padding, which fills both sides).
bool IsOtherUtf16(std::string_view bytes);

// Tells MainWindow, and waits until it has handled it, that the file of this
// index among SelectedFiles was converted or not (WM_FILE_RESULT). Errors of the
// sending are ignored.
void ReportFileResult(std::int32_t index, bool converted);

// 8-bit text for a page: units below 192 as the byte of the same value, every
// other character as a decimal reference "&#n;". A surrogate pair gives one
// reference to its character.
std::string WideToNumericEntities(std::u16string_view text);

// A file time (100-nanosecond units since 1601, UTC) as local date and time,
// "dd/mm/yyyy hh:mm:ss"; "-" for 0 and for times the system cannot show.
std::string FileTimeToText(std::uint64_t fileTime);

}  // namespace tavilo

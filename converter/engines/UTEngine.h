// The plain-text engine: one .txt file in a legacy code table becomes a
// UTF-16LE file with a byte-order mark at its target path.
//
// The file is read whole, taken as UTF-8 or as 8-bit text, converted from the
// run's source table (SourceKind, 0..5 only) and written. A file that already
// holds Vietnamese in Unicode, or is UTF-16 of any byte order, is refused: its
// letters are no legacy codes. Errors never leave
// the engine: every failure is a false result, and a target the engine began
// to write is removed again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavilo {

// What CheckTextFile found in the file.
enum : std::uint8_t {
    TextUtf16Le = 0,  // begins with FF FE: refused
    TextUtf8 = 1,
    TextAnsi = 2,  // any other 8-bit text
};

// The whole content of the file being converted, byte for byte; kept until
// the next text file.
extern std::string RawText;
// TextUtf16Le, TextUtf8 or TextAnsi for the file being converted.
extern std::uint8_t TextEncoding;

// Converts the file at path (a drive path) and writes its target; true when
// the converted file was written. Sets FileConverted to the same answer.
bool ConvertTextFile(const std::string& path);

// Inner steps of ConvertTextFile.
// False for a missing file or a UTF-16LE one; sets TextEncoding.
bool CheckTextFile(const std::string& path);
// Loads the file into RawText; throws std::runtime_error when it cannot.
void ReadTextFile(const std::string& path);
// Converts RawText and writes TargetPath (from CurrentPath); false on any
// failure, with no partial target left behind.
bool WriteConvertedText();

// Whether text read as UTF-8 is worth converting as such: valid under
// win::utf8::kDocumentUtf8 and holding some unit above the blank (the text is
// not empty once blanks and control characters are trimmed from its ends).
bool IsUtf8WithVisibleText(std::string_view bytes);

// Whether a decoded text already holds Vietnamese in Unicode: a letter or
// combining mark that no legacy table gives as a byte (U+0102, U+0103, U+0110,
// U+0111, U+01A0, U+01A1, U+01AF, U+01B0, U+0300..U+0323, U+1EA0..U+1EF9).
bool IsVietnameseUnicode(char16_t unit);

}  // namespace tavilo

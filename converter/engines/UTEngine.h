// The plain-text engine: one .txt file in a legacy code table becomes a
// UTF-16LE file with a byte-order mark at its target path.
//
// The file is read whole, taken as UTF-8 or as 8-bit text, converted from the
// run's source table (SourceKind, 0..5 only) and written. Errors never leave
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

// The engine's UTF-8 reading. A byte below 0x80 is one character; F0..F7
// open a four-byte sequence, which becomes a surrogate pair (a value above
// U+10FFFF is invalid); any other byte of 0x80 or more opens a three-byte
// sequence when its bit 0x20 is set, else a two-byte one, whose value is kept
// to 16 bits. Every further byte of a sequence must lie in 0x80..0xBF.
// Appends the decoded units to out and returns true, or returns false for a
// text that breaks these rules (out then holds an unspecified prefix).
bool DecodeUtf8(std::string_view bytes, std::u16string& out);
// True when DecodeUtf8 accepts the text and some decoded unit lies above the
// blank, i.e. the text is not empty once blanks and control characters are
// trimmed from its ends.
bool IsUtf8WithVisibleText(std::string_view bytes);
// UTF-16 to UTF-8; a surrogate pair becomes one four-byte sequence, a lone
// surrogate its three-byte form, so DecodeUtf8 gives back the same units.
std::string EncodeUtf8(std::u16string_view text);

}  // namespace tavilo

// Text conversions of the platform.
//
// The "ANSI code page" is the identity map between bytes 0x00..0xFF and the UTF-16
// units U+0000..U+00FF; any other unit becomes "?". UTF-8 helpers are for showing
// text and for file names. Case helpers touch A-Z and a-z only.
#pragma once

#include <string>
#include <string_view>

namespace win {

std::u16string AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::u16string_view text);

// UTF-8 for names and texts shown to the user (utf8::kDisplayUtf8): malformed
// UTF-8 gives U+FFFD per bad sequence; an unpaired surrogate gives U+FFFD.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view text);

// UTF-8 for paths handed through UTF-16 (utf8::kFileNameUtf8): every path comes
// back byte for byte, also one whose host name is no UTF-8.
std::u16string PathToWide(std::string_view path);
std::string WideToPath(std::u16string_view path);

std::string LowerCase(std::string_view text);  // A-Z -> a-z only
std::string UpperCase(std::string_view text);  // a-z -> A-Z only
std::u16string LowerCase(std::u16string_view text);
std::u16string UpperCase(std::u16string_view text);
// Comparison ignoring the case of A-Z only.
bool SameText(std::string_view a, std::string_view b);
// Negative, zero or positive like strcmp, ignoring the case of A-Z only.
int CompareText(std::string_view a, std::string_view b);
// The text without leading and trailing blanks and tabs (command-line white space).
std::string_view TrimBlanks(std::string_view text);

}  // namespace win

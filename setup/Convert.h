// TCVN3 text to Unicode for the installer's own messages.
//
// Setup keeps the Vietnamese texts of its message dialog in TCVN3, one byte per
// letter, and widens them only when it shows them. Its table is its own (the
// installer does not link the converter): 74 bytes give letters (the lower-case
// letters and Ă Â Ê Ô Ơ Ư Đ); every other byte, NUL included, becomes the code
// unit of the same number.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// The letter of a TCVN3 byte, or U+00xx for a byte without a letter.
char16_t TcvnCharToUnicode(unsigned char byte);
// The text byte by byte: one code unit per byte.
std::u16string TcvnToWide(std::string_view tcvn);

}  // namespace setup

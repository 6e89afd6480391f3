// Text in a legacy font as the Office applications hold it.
//
// Word, Excel and PowerPoint hold text typed in a legacy (8-bit) font as the Western
// code page reads its bytes: the table codes 0x80 to 0x9F (of VISCII, VPS and VietWare
// F) are letters such as U+20AC and U+0152 there, which the engines narrow through that
// code page as they do on Windows. The five bytes that code page leaves undefined come
// as their own units (U+0081 ...).
#pragma once

#include <string>
#include <string_view>

#include "conversion/CodeTables.h"

namespace tavilo {

// Each Western letter of a byte 0x80..0x9F as its code (U+0080 ... U+009F); every other
// unit as it is.
std::u16string CodesOfOfficeText(std::u16string_view text);
// Each code 0x80..0x9F as the letter the applications hold for it, where the code page
// has one; every other unit as it is.
std::u16string OfficeTextOfCodes(std::u16string_view codes);

// Text read from an application, converted like ConvertWideText converts the codes it
// holds (the change list is that of those codes, position for position). A code the
// table leaves as it is comes back as the letter the application held: a dash or a
// quotation mark in a legacy font is not turned into a control character.
std::u16string ConvertOfficeText(std::u16string_view text, const std::string& fontName,
                                 CodeKind kind);

// Rich Text gives each font a character set, and a legacy font declared in the
// Vietnamese one (\fcharset163, as some older word processors wrote it) has its bytes
// read through the Vietnamese code page: fourteen of them come as that page's letters
// and tone marks (0xD5 as U+01A0, 0xEC as U+0301) where the Western page reads Latin-1
// letters, and it leaves four of 0x80..0x9F undefined (0x8A ...: their own units).
// Only for text in a legacy font: in Unicode text those letters are letters of their own.
// Each of the fourteen letters as its byte; every other unit as it is (after
// CodesOfOfficeText, the codes of such a font's text).
std::u16string CodesOfVietnameseCodePage(std::u16string_view text);
// Codes as a font of the Vietnamese character set holds them.
std::u16string VietnameseCodePageOfCodes(std::u16string_view codes);

}  // namespace tavilo

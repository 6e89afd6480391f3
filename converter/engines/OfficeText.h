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

}  // namespace tavilo

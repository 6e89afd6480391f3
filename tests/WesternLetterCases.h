// Test support: legacy text as the Office applications hold it (the codes 0x80..0x9F as
// Western letters) and what it converts to, read by glibc's iconv where it knows the table.
#pragma once

#include <string>
#include <vector>

#include "IconvText.h"

namespace tavilo_test {

struct WesternLetterCase {
    const char* name;
    std::u16string text;  // as the application holds it
    const char16_t* font;
    std::u16string converted;
};

inline std::vector<WesternLetterCase> WesternLetterCases() {
    // 0x8E and 0x9A are Western letters; 0x8F, which has none, comes as its own unit.
    const std::string visciiTitle =
        "VI\x8eT NAM H\x9a"
        "C T\x8fT";
    return {
        {"Viscii", AsHeldByOffice(visciiTitle), u"VISCII Times",
         IconvToUtf16(visciiTitle, "VISCII")},
        {"Vps", AsHeldByOffice("Vi\x8ct"), u"VPS Times", u"Vi\u1EC7t"},
        // TCVN3 has no codes there: its quotation marks and dash stay, and so does a
        // letter no 8-bit code page holds.
        {"Tcvn3", AsHeldByOffice("\x93Vi\xd6t\x94 \x96 ") + u"\u1EA1", u".VnTime",
         u"\u201CVi\u1EC7t\u201D \u2013 \u1EA1"},
    };
}

}  // namespace tavilo_test

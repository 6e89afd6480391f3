// The office's Word 97 export writes the begin mark, code and separator of a drop-down
// form field without a font of their own (only the end mark gets the field's font), so
// a reader gives the field the font of its paragraph's style: a converted drop-down
// would show its Unicode entries in the legacy font. This step gives every mark of each
// drop-down (main text, headers and footers, text boxes) the field's font, the way a
// word processor writes them, by changing only the pages of character runs that hold
// the marks. A drop-down whose font is not in the file's font table, or whose page has
// no room for the new runs, is left as stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace office {

struct DropDownFontReport {
    int fields = 0;                    // drop-downs whose marks were given their font
    std::vector<std::string> skipped;  // why a drop-down (or the file) was left as stored
};

// The WordDocument stream with the marks of each drop-down given its font; the same
// bytes when nothing changed. mainFonts are the fonts of the main text's drop-downs in
// the order of the text (empty names: not known); a drop-down with no font there takes
// the font of its end mark. Never throws for a damaged file: it is reported and left.
std::string WithDropDownFieldFonts(std::string_view wordDocument, std::string_view table,
                                   const std::vector<std::u16string>& mainFonts,
                                   DropDownFontReport& report);

// The same step on the .doc file at hostPath, which is rewritten only when a mark
// changed. Throws std::runtime_error when the changed file cannot be written.
DropDownFontReport GiveDropDownFieldsTheirFonts(const std::string& hostPath,
                                                const std::vector<std::u16string>& mainFonts);

}  // namespace office

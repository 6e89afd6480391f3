// Page-setup header and footer texts as Excel writes them: one string per part in
// which codes set the format of the text after them. &"Name,Style" sets the font and
// its style ("Regular", "Bold", "Italic", "Bold Italic"), &B and &I switch bold and
// italic, &nn sets the size in points, && is an ampersand. &P (page number), &N (page
// count), &D (date), &T (time), &F (file name) and &A (sheet name) are fields: Field
// runs whose text is the code. A line break ("\n") ends a paragraph.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "office/DocumentModel.h"

namespace office::excel {

// The text of runs with a font code wherever the format changes; base is the format
// text has without a code (the header's default).
std::u16string HeaderString(const std::vector<Run>& runs, const CharFormat& base);

// The runs of a header string, starting from base. Throws std::invalid_argument for
// codes of what runs cannot hold (sections, paths, pictures) and a font code without its
// closing quotation mark.
std::vector<Run> ParseHeaderString(std::u16string_view text, const CharFormat& base);

}  // namespace office::excel

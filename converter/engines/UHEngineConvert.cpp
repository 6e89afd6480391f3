// The HTML engine's conversion of the text lines inside a legacy-font
// element, in the page's own encoding.
#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "conversion/VarConst.h"
#include "engines/Task.h"
#include "engines/UHEngine.h"
#include "engines/UTEngine.h"
#include "win/Utf8.h"

namespace tavilo {

namespace {

// The named entities of HTML 4 for the codes 161..255, in code order.
constexpr std::array<const char*, 95> kLatin1Entities = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",
    "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",
    "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",
    "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute",
    "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave",
    "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde",
    "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// Older names some pages still use.
const char* OldEntityName(unsigned code) {
    switch (code) {
        case 166:
            return "brkbar";
        case 168:
            return "die";
        case 175:
            return "hibar";
        default:
            return nullptr;
    }
}

std::string EntityText(const char* name) {
    return std::string("&") + name + ";";
}

// The entities of one code turned back into the code: the byte itself, or on
// a UTF-8 page the UTF-8 form of that character, so the line stays UTF-8.
void TurnBackEntity(std::string& line, char16_t code) {
    if (code < 161 || code > 255) return;
    const std::string replacement =
        HtmlEncoding == HtmlUtf8
            ? win::utf8::Encode(std::u16string(1, code), win::utf8::kDocumentUtf8)
            : CodeToAnsiText(0, code);
    line = ReplaceAllText(line, EntityText(kLatin1Entities[code - 161]), replacement);
    if (const char* old = OldEntityName(code))
        line = ReplaceAllText(line, EntityText(old), replacement);
}

// The text of a legacy-font element in the page's encoding.
std::string ConvertElementText(std::string_view line, const std::string& fontName,
                               CodeKind codeKind) {
    switch (HtmlEncoding) {
        case HtmlUtf16:
            return std::string(line);
        case HtmlUtf8:
            if (IsUtf8WithVisibleText(line)) {
                std::u16string wide;
                win::utf8::Decode(line, wide, win::utf8::kDocumentUtf8);
                return win::utf8::Encode(ConvertWideText(wide, fontName, codeKind),
                                         win::utf8::kDocumentUtf8);
            }
            [[fallthrough]];
        default:
            return WideToNumericEntities(ConvertAnsiText(line, fontName, codeKind));
    }
}

// The fonts whose elements have lines waiting to be converted as the page is written.
struct ElementFont {
    std::string name;
    CodeKind codeKind = kKindNone;
};
std::vector<ElementFont> ElementFonts;
std::unordered_map<std::string, std::uint16_t> ElementFontNumbers;

std::string ConvertWithFont(std::string_view text, const ElementFont& font) {
    std::string line(text);
    if (!ConvertOptions[optNoIsoLatin1]) EntitiesToCodeBytes(line, font.codeKind);
    line = ConvertElementText(line, font.name, font.codeKind);
    if (IsUpperCaseFont(font.name, font.codeKind)) RestoreBasicEntities(line);
    return line;
}

std::string ConvertElementLine(std::string_view text, std::uint16_t fontNumber) {
    return ConvertWithFont(text, ElementFonts.at(fontNumber));
}

// Converts one line of a legacy-font element unless it is done, and marks it done.
// An element whose font is not legacy only marks its lines, which keeps an
// enclosing legacy element from converting them later. The conversion itself waits
// until the line is written: a converted page, often several times longer, is then
// never held in memory beside the page.
void ConvertLine(const THTMLTag& record, int i) {
    if (LineDone.at(i)) return;
    LineDone[i] = true;
    if (!record.IsLegacy) return;
    std::string key = record.FontName;
    key += '\0';
    key += static_cast<char>(record.CodeKind);
    auto [at, added] = ElementFontNumbers.try_emplace(
        std::move(key), static_cast<std::uint16_t>(ElementFonts.size()));
    if (added) {
        if (ElementFonts.size() > PageLines::kMostDeferred) {
            // So many fonts on one page: this line is converted now.
            ElementFontNumbers.erase(at);
            HtmlLines.Set(i, ConvertWithFont(HtmlLines[i], {record.FontName, record.CodeKind}));
            return;
        }
        ElementFonts.push_back({record.FontName, record.CodeKind});
    }
    HtmlLines.Defer(i, at->second, ConvertElementLine);
}

}  // namespace

bool IsSkippedByOption(std::uint8_t kind) {
    return (ConvertOptions[optIgnoreFontFace] && kind == TagFont) ||
           (ConvertOptions[optIgnoreStyle] && (kind == TagStyleElement || kind == TagStyleFamily));
}

void EntitiesToCodeBytes(std::string& line, CodeKind codeKind) {
    SelectSourceTable(codeKind);
    if (line.find('&') == std::string::npos) return;
    for (int entry = kTableSize - 1; entry >= 0; --entry) {
        const std::uint32_t code = SourceTable[entry];
        // Both units of a pair entry count: VNI and VietWare X write many
        // letters as a base letter followed by a code of 161..255.
        if (IsPairCode(code)) TurnBackEntity(line, HighUnit(code));
        TurnBackEntity(line, LowUnit(code));
    }
}

std::string ConvertHtmlLine(std::string_view line, int recordIndex) {
    const THTMLTag& record = TagRecords.at(recordIndex);
    return ConvertElementText(line, record.FontName, record.CodeKind);
}

void RestoreBasicEntities(std::string& line) {
    static constexpr std::array<std::pair<const char*, const char*>, 5> kBasic = {{
        {"&NBSP;", "&nbsp;"},
        {"&GT;", "&gt;"},
        {"&LT;", "&lt;"},
        {"&AMP;", "&amp;"},
        {"&QUOT;", "&quot;"},
    }};
    for (const auto& [upper, lower] : kBasic) line = ReplaceAllText(line, upper, lower);
}

namespace {

// Line ranges [first, last] that closed elements have handled, disjoint and in line
// order. Nested elements closed together each skip what their inner elements did in
// one step, instead of looking at every line again: the work stays linear.
std::vector<std::pair<int, int>> HandledRanges;

}  // namespace

void ClearHandledLines() {
    HandledRanges.clear();
    ElementFonts.clear();
    ElementFontNumbers.clear();
}

void ConvertTagContents(int recordIndex, int closingLine) {
    const THTMLTag& record = TagRecords.at(recordIndex);
    if (IsSkippedByOption(record.Kind)) return;
    const int first = record.Line + 1;
    const int last = closingLine - 1;
    if (first > last) return;
    // Every earlier range ends before this closing tag, so the ranges that reach
    // into this element are the last ones.
    std::vector<std::pair<int, int>> inside;
    while (!HandledRanges.empty() && HandledRanges.back().second >= first) {
        inside.push_back(HandledRanges.back());
        HandledRanges.pop_back();
    }
    const int merged = inside.empty() ? first : std::min(first, inside.back().first);
    int line = first;
    for (auto range = inside.rbegin();; ++range) {
        const int gapEnd = range == inside.rend() ? last + 1 : range->first;
        for (; line < gapEnd; ++line) ConvertLine(record, line);
        if (range == inside.rend()) break;
        line = std::max(line, range->second + 1);
    }
    HandledRanges.emplace_back(merged, last);
}

}  // namespace tavilo

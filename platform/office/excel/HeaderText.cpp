/*
 * Converts between Excel's header and footer strings with ampersand codes and the runs of the
 * document model. HeaderString walks the runs with a running format that starts at base, writing a
 * size code and a font code only where a text run differs, and doubling each ampersand of the
 * text. ParseHeaderString reads the string one character at a time, lets each code change a
 * running format, and starts a new text run after every formatting code. Fields and line breaks
 * become runs of their own in both directions.
 */
#include "office/excel/HeaderText.h"

#include <cmath>
#include <stdexcept>

namespace office::excel {

namespace {

// The style word after the comma of a font code; ParseHeaderString reads it back through Mentions,
// so "Bold Italic" sets both flags.
std::u16string StyleName(const CharFormat& format) {
    if (format.bold && format.italic) return u"Bold Italic";
    if (format.bold) return u"Bold";
    if (format.italic) return u"Italic";
    return u"Regular";
}

// A case-insensitive substring test over ASCII letters only, so a style such as "Extra Bold" or
// "BOLD" counts as bold.
bool Mentions(std::u16string_view style, std::u16string_view word) {
    auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    for (std::size_t i = 0; i + word.size() <= style.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && lower(style[i + k]) == lower(word[k])) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// Lets a field code be matched and stored in one case: "&p" and "&P" both become the field "&P".
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Compares everything but the size, which HeaderString tracks and writes separately.
bool SameLook(const CharFormat& a, const CharFormat& b) {
    return a.font == b.font && a.bold == b.bold && a.italic == b.italic;
}

// Sizes in whole points, as the codes hold them.
std::u16string SizeCode(double size) {
    std::u16string digits;
    // Digits are put in front one at a time from the lowest: 14 points gives "4", then "14";
    // std::lround rounds half away from zero, so 10.5 becomes "11".
    for (long points = std::lround(size); points > 0; points /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + points % 10));
    return digits;
}

}  // namespace

std::u16string HeaderString(const std::vector<Run>& runs, const CharFormat& base) {
    std::u16string text;
    CharFormat current = base;
    for (const Run& run : runs) {
        // A field shows its code ("&P" ...), a paragraph end the line break.
        if (run.kind == RunKind::Field || run.kind == RunKind::ParagraphEnd) text += run.text;
        if (run.kind != RunKind::Text || run.text.empty()) continue;
        // A run with size 0 has no size of its own and takes the current one, so it writes no size
        // code.
        const bool resized = run.format.size > 0 && run.format.size != current.size;
        // The size code comes first: the font code after it keeps digits of the text
        // from joining the size.
        if (resized) text += u"&" + SizeCode(run.format.size);
        // After a size code the font code is always written, even when the look has not changed.
        // Example: base Arial 10, run Arial 12 bold "A&B" gives &12&"Arial,Bold"A&&B.
        if (resized || !SameLook(run.format, current))
            text += u"&\"" + run.format.font + u"," + StyleName(run.format) + u"\"";
        const double size = current.size;
        current = run.format;
        // Keeping the previous size for an unsized run stops the tracked size from dropping to 0,
        // which would force a needless size code on the next sized run.
        if (!resized) current.size = size;
        for (const char16_t c : run.text) {
            text += c;
            if (c == u'&') text += u'&';
        }
    }
    return text;
}

std::vector<Run> ParseHeaderString(std::u16string_view text, const CharFormat& base) {
    std::vector<Run> runs;
    CharFormat format = base;
    // Text after a code that sets the format begins a run of its own, even when the
    // format comes out as before: each run of the string stays one run.
    bool coded = false;
    // Appends to the last run only when that run is text, has the same format, and no code came in
    // between. Otherwise a new run is started, so "a&Bb&Bc" gives three runs even though the first
    // and last share a format.
    auto add = [&](char16_t c) {
        if (runs.empty() || runs.back().kind != RunKind::Text || runs.back().format != format ||
            coded)
            runs.push_back({{}, format, RunKind::Text, {}});
        coded = false;
        runs.back().text += c;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            // A line break becomes its own run with a default format and does not change the
            // running format.
            runs.push_back({u"\n", {}, RunKind::ParagraphEnd, {}});
            continue;
        }
        if (text[i] != u'&') {
            add(text[i]);
            continue;
        }
        if (++i == text.size()) break;  // a lone "&" at the end means nothing
        const char16_t code = text[i];
        if (code == u'&') {
            add(u'&');
        } else if (code == u'"') {
            // The font code reaches to the next quotation mark. Without a comma the whole inside
            // is the font name and the style is empty, so &"Arial" also clears bold and italic.
            const std::size_t close = text.find(u'"', i + 1);
            if (close == std::u16string_view::npos)
                throw std::invalid_argument("a font code without its closing quotation mark");
            const std::u16string_view inside = text.substr(i + 1, close - i - 1);
            const std::size_t comma = inside.find(u',');
            format.font = std::u16string(inside.substr(0, comma));
            const std::u16string_view style = comma == std::u16string_view::npos
                                                  ? std::u16string_view()
                                                  : inside.substr(comma + 1);
            format.bold = Mentions(style, u"bold");
            format.italic = Mentions(style, u"italic");
            coded = true;
            i = close;
        } else if (code >= u'0' && code <= u'9') {
            int size = 0;
            // Every following digit is read, so "&12" sets 12 points. The loop stops on the first
            // non-digit, and the --i below puts i back on the last digit so the outer ++i resumes
            // there. Digits of the text that come straight after a size code would be read as part
            // of the size.
            for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
                size = size * 10 + (text[i] - u'0');
            format.size = size;
            coded = true;
            --i;
        } else if (code == u'B' || code == u'b') {
            format.bold = !format.bold;
            coded = true;
        } else if (code == u'I' || code == u'i') {
            format.italic = !format.italic;
            coded = true;
        } else if (std::u16string_view(u"PNDTFA").find(UpperAscii(code)) !=
                   std::u16string_view::npos) {
            // The field run keeps the code in upper case and an empty format; it does not clear
            // coded, so the text after it still starts its own run if a code came before the
            // field.
            runs.push_back({{u'&', UpperAscii(code)}, {}, RunKind::Field, {}});
        } else if (code == u'U' || code == u'u' || code == u'S' || code == u's' || code == u'X' ||
                   code == u'x' || code == u'Y' || code == u'y' || code == u'E' || code == u'e') {
            // underline, strike-through, super- and subscript: not kept by the runs
        } else {
            // Any other code, such as the section codes &L, &C and &R, cannot be held by the runs.
            throw std::invalid_argument("a header code that the text cannot hold");
        }
    }
    return runs;
}

}  // namespace office::excel

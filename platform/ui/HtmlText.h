// The HTML subset that the suite's captions use.
//
// Captions of the HTML-capable controls are short texts with a few tags:
// numeric character references ("&#7871;", "&#x1EBF;"), <b>, <u>, <br> and
// <font color=...>, plus the entities &amp; &lt; &gt; &quot; &nbsp; that any
// literal "<" or "&" needs. Other tags are dropped; a "<" or "&" that starts no
// tag or reference stays as text. The parse never fails.
//
// Rendering goes through Qt rich text, but only after the caption has been parsed
// into runs and written out again: nothing of the input reaches Qt's HTML engine
// unchecked, so a caption cannot load images, links or style sheets.
#pragma once

#include <QColor>
#include <QString>
#include <string_view>
#include <vector>

namespace ui {

// One stretch of text with a single look. A line break from <br> is a "\n".
struct HtmlRun {
    QString text;
    bool bold = false;
    bool underline = false;
    QColor color;  // invalid: the control's own text colour

    bool operator==(const HtmlRun&) const = default;
};

std::vector<HtmlRun> ParseHtmlText(const QString& caption);

// The caption as Qt rich text built from the parsed runs.
QString HtmlToRichText(const QString& caption);
// The text the user reads, without markup ("\n" for <br>).
QString HtmlToPlainText(const QString& caption);

// Captions are kept as 8-bit strings (one byte, one character) or as wide
// strings; these turn them into QString without any code-page guesswork.
QString FromAnsi(std::string_view bytes);
QString FromWide(std::u16string_view text);
std::u16string ToWide(const QString& text);

}  // namespace ui

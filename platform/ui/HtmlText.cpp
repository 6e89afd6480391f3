/*
 * Turns captions into runs, and runs into Qt rich text or plain text. Parser walks the caption
 * once, reading tags with ReadTag and references with ReadReference. It keeps counters for <b> and
 * <u> and a stack of <font> colours, and append starts a new HtmlRun whenever that state differs
 * from the last run's. HtmlToRichText writes the runs back as spans with inline styles and escaped
 * text, and HtmlToPlainText joins their text.
 */
#include "ui/HtmlText.h"

#include <optional>

namespace ui {
namespace {

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(QChar c, bool hex) {
    if (c >= u'0' && c <= u'9') return true;
    return hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

QChar AsciiLower(QChar c) {
    // Only A to Z are lowered, by their ASCII distance of 32, so tag and attribute names compare
    // without any locale rules.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

QString AsciiLower(const QString& text) {
    QString lower = text;
    for (QChar& c : lower) c = AsciiLower(c);
    return lower;
}

// A tag as written between "<" and ">": its lower-cased name, whether it closes,
// and its attributes (names lower-cased, values unquoted).
struct Tag {
    QString name;
    bool closing = false;
    std::vector<std::pair<QString, QString>> attributes;

    QString attribute(const QString& wanted) const {
        for (const auto& [name, value] : attributes)
            if (name == wanted) return value;
        return {};
    }
};

Tag ReadTag(const QString& body) {
    Tag tag;
    qsizetype i = 0;
    if (i < body.size() && body[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    // The name stops at the first character that is not a letter or digit, so a body "br/" gives
    // the name "br".
    while (i < body.size() && (IsAsciiLetter(body[i]) || IsDigit(body[i], false)))
        tag.name += AsciiLower(body[i++]);
    while (i < body.size()) {
        while (i < body.size() && (body[i].isSpace() || body[i] == u'/')) ++i;
        QString name;
        while (i < body.size() && !body[i].isSpace() && body[i] != u'=') name += body[i++];
        while (i < body.size() && body[i].isSpace()) ++i;
        QString value;
        if (i < body.size() && body[i] == u'=') {
            ++i;
            while (i < body.size() && body[i].isSpace()) ++i;
            if (i < body.size() && (body[i] == u'"' || body[i] == u'\'')) {
                const QChar quote = body[i++];
                while (i < body.size() && body[i] != quote) value += body[i++];
                // This steps over the closing quote. An unquoted value ends at white space
                // instead.
                ++i;
            } else {
                while (i < body.size() && !body[i].isSpace()) value += body[i++];
            }
        }
        if (!name.isEmpty()) tag.attributes.emplace_back(AsciiLower(name), value);
    }
    return tag;
}

QColor ReadColor(const QString& value) {
    QColor color = QColor::fromString(value);
    // A six-character value that is not a colour as written is tried again with "#", so
    // color=ff0000 is also read as hex.
    if (!color.isValid() && value.size() == 6) color = QColor::fromString(u'#' + value);
    return color;
}

// The character of a reference at text[at] ("&#233;", "&#xE9;", "&amp;") and the
// length of the reference, or nothing when no well-formed reference starts there.
std::optional<std::pair<QString, qsizetype>> ReadReference(const QString& text, qsizetype at) {
    constexpr qsizetype kLongest = 12;
    // Look no further than the longest reference, so that a long text full of
    // "&" without ";" is still read in linear time.
    qsizetype semicolon = QStringView(text).mid(at + 1, kLongest).indexOf(u';');
    if (semicolon < 0) return std::nullopt;
    semicolon += at + 1;
    const QString body = text.mid(at + 1, semicolon - at - 1);
    // The length counts from "&" through ";". Example: for "&#x1EBF;" at 0, ";" is at 7, the body
    // is "#x1EBF" and the length is 8.
    const qsizetype length = semicolon - at + 1;
    if (body.startsWith(u'#')) {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const QString digits = body.mid(hex ? 2 : 1);
        bool ok = !digits.isEmpty();
        // Each character is checked against the base before conversion, so only plain digits reach
        // toUInt.
        for (QChar c : digits) ok = ok && IsDigit(c, hex);
        const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        // Zero, values above U+10FFFF and surrogate halves are not characters, so such a reference
        // is left as text.
        if (!ok || code == 0 || code > 0x10FFFF || surrogate) return std::nullopt;
        const char32_t unit = code;
        return std::pair{QString::fromUcs4(&unit, 1), length};
    }
    static const std::pair<const char16_t*, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"nbsp", u'\u00A0'}};
    for (const auto& [name, character] : kNamed)
        if (body == QStringView(name)) return std::pair{QString(QChar(character)), length};
    return std::nullopt;
}

class Parser {
  public:
    std::vector<HtmlRun> parse(const QString& text) {
        // lastClose_ is -1 when the text has no ">", so no "<" is ever read as a tag.
        lastClose_ = text.lastIndexOf(u'>');
        for (qsizetype i = 0; i < text.size();) i = step(text, i);
        return std::move(runs_);
    }

  private:
    // Consumes what starts at text[i] and returns where the next piece starts.
    qsizetype step(const QString& text, qsizetype i) {
        const QChar c = text[i];
        // Past the last ">" no tag can close: no need to look for one again.
        if (c == u'<' && i < lastClose_ && startsTag(text, i)) {
            const qsizetype close = text.indexOf(u'>', i + 1);
            if (close > i) {
                // The tag body excludes both brackets, and parsing resumes just after ">".
                apply(ReadTag(text.mid(i + 1, close - i - 1)));
                return close + 1;
            }
        }
        if (c == u'&') {
            if (const auto reference = ReadReference(text, i)) {
                append(reference->first);
                return i + reference->second;
            }
        }
        // Source line breaks and tabs are white space, as in any HTML text.
        append((c == u'\r' || c == u'\n' || c == u'\t') ? QString(u' ') : QString(c));
        return i + 1;
    }

    static bool startsTag(const QString& text, qsizetype i) {
        qsizetype next = i + 1;
        if (next < text.size() && text[next] == u'/') ++next;
        return next < text.size() && IsAsciiLetter(text[next]);
    }

    void apply(const Tag& tag) {
        if (tag.name == u"b") {
            // These are counters, so nested <b> tags need as many closings. A stray closing tag
            // never drives the count below zero.
            bold_ += tag.closing ? (bold_ > 0 ? -1 : 0) : 1;
        } else if (tag.name == u"u") {
            underline_ += tag.closing ? (underline_ > 0 ? -1 : 0) : 1;
        } else if (tag.name == u"br" && !tag.closing) {
            append(QStringLiteral("\n"));
        } else if (tag.name == u"font") {
            if (tag.closing) {
                // A closing </font> with no open one is ignored.
                if (!colors_.empty()) colors_.pop_back();
            } else {
                // A font tag without a usable colour keeps the colour around it, so
                // that its closing tag still pairs with it.
                const QColor color = ReadColor(tag.attribute(QStringLiteral("color")));
                colors_.push_back(color.isValid() ? color : currentColor());
            }
        }
    }

    QColor currentColor() const { return colors_.empty() ? QColor() : colors_.back(); }

    void append(const QString& piece) {
        // The last run grows while bold, underline and colour all match, and any change starts a
        // new run.
        HtmlRun style{{}, bold_ > 0, underline_ > 0, currentColor()};
        if (runs_.empty() || runs_.back().bold != style.bold ||
            runs_.back().underline != style.underline || runs_.back().color != style.color) {
            runs_.push_back(std::move(style));
        }
        runs_.back().text += piece;
    }

    std::vector<HtmlRun> runs_;
    qsizetype lastClose_ = -1;
    int bold_ = 0;
    int underline_ = 0;
    std::vector<QColor> colors_;
};

// Escapes a run for Qt rich text; repeated and leading blanks stay visible.
QString EscapeRunText(const QString& text, bool& afterBlank) {
    QString out;
    for (QChar c : text) {
        if (c == u'\n') {
            out += QStringLiteral("<br/>");
            // afterBlank carries across runs. A line break counts as a blank, so a space right
            // after <br> stays visible.
            afterBlank = true;
        } else if (c == u' ') {
            // A space after a blank becomes &nbsp;, which Qt does not collapse. Example: "a  b"
            // becomes "a &nbsp;b".
            out += afterBlank ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            afterBlank = true;
        } else {
            out += QString(c).toHtmlEscaped();
            afterBlank = false;
        }
    }
    return out;
}

QString RunStyle(const HtmlRun& run) {
    QString style;
    if (run.bold) style += QStringLiteral("font-weight:bold;");
    if (run.underline) style += QStringLiteral("text-decoration:underline;");
    if (run.color.isValid()) style += QStringLiteral("color:%1;").arg(run.color.name());
    return style;
}

}  // namespace

std::vector<HtmlRun> ParseHtmlText(const QString& caption) {
    return Parser().parse(caption);
}

QString HtmlToRichText(const QString& caption) {
    QString html = QStringLiteral("<span>");
    // afterBlank starts true, so a space at the start of the caption is kept as &nbsp;.
    bool afterBlank = true;
    for (const HtmlRun& run : ParseHtmlText(caption)) {
        const QString style = RunStyle(run);
        const QString text = EscapeRunText(run.text, afterBlank);
        if (style.isEmpty())
            html += text;
        else
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
    }
    return html + QStringLiteral("</span>");
}

QString HtmlToPlainText(const QString& caption) {
    QString plain;
    for (const HtmlRun& run : ParseHtmlText(caption)) plain += run.text;
    return plain;
}

QString FromAnsi(std::string_view bytes) {
    // Latin-1 maps each byte to the code point of the same value, so one byte always gives one
    // character.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString FromWide(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToWide(const QString& text) {
    return text.toStdU16String();
}

}  // namespace ui

#include "addin_setup/ULabels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace kormel {
namespace {

constexpr char16_t kNul = 0x0000;
constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineSeparator = 0x2028;

bool EndsLine(char16_t c) {
    return c == kNul || c == kLineFeed || c == kCarriageReturn || c == kLineSeparator;
}

// A view of the caption's own characters: QString::fromRawData copies nothing.
QString View(const char16_t* text, int length) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text), length);
}

// Where a line is anchored: x of the left edge, the centre or the right edge.
enum class Anchor { Left, Center, Right };

struct LineWriter {
    QPainter& painter;
    QFontMetrics metrics;
    Anchor anchor;
    int x;
    bool clipped;

    int Width(const char16_t* text, int length) const {
        return length > 0 ? metrics.horizontalAdvance(View(text, length)) : 0;
    }

    // Draws the line with the top of its text cell at y, clipped to band unless
    // told otherwise; the background is left as it is.
    void Draw(const char16_t* text, int length, int y, const Rect& band) const {
        if (length <= 0) return;
        const QString line = View(text, length);
        int left = x;
        if (anchor != Anchor::Left) {
            const int width = metrics.horizontalAdvance(line);
            left = anchor == Anchor::Center ? x - width / 2 : x - width;
        }
        painter.save();
        if (clipped)
            painter.setClipRect(band.left, band.top, band.right - band.left,
                                band.bottom - band.top);
        painter.drawText(QPoint(left, y + metrics.ascent()), line);
        painter.restore();
    }
};

// Skips one line break at text: CR or U+2028, then one LF right after it; or a
// lone LF. A NUL is not skipped: it ends the text.
void SkipLineBreak(const char16_t*& text, int& length) {
    if (length <= 0) return;
    if (*text == kCarriageReturn || *text == kLineSeparator) {
        ++text;
        --length;
        if (length > 0 && *text == kLineFeed) {
            ++text;
            --length;
        }
    } else if (*text == kLineFeed) {
        ++text;
        --length;
    }
}

}  // namespace

void DrawTextWide(QPainter& painter, const char16_t* text, int length, Rect& rect, int flags,
                  bool adjustWidth) {
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();  // ascent + descent, no leading
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const bool measuring = (flags & DT_CALCRECT) != 0;
    Rect band = singleLine ? rect : Rect{rect.left, rect.top, rect.right, rect.top + lineHeight};

    Anchor anchor = Anchor::Left;
    int x = rect.left;
    if (flags & DT_RIGHT) {
        anchor = Anchor::Right;
        x = rect.right;
    } else if (flags & DT_CENTER) {
        anchor = Anchor::Center;
        x = (rect.left + rect.right) / 2;
    }
    painter.setLayoutDirection((flags & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    const LineWriter writer{painter, metrics, anchor, x, (flags & DT_NOCLIP) == 0};
    const auto moveDown = [&] {
        band.top += lineHeight;
        band.bottom += lineHeight;
    };

    int widest = 0;
    if (singleLine) {
        int y = rect.top;
        if (flags & DT_VCENTER) y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        if (measuring)
            widest = std::max(writer.Width(text, length), 0);
        else
            writer.Draw(text, length, y, band);
        moveDown();
    } else {
        while (length > 0 && *text != kNul) {
            int lineLength = 0;
            while (lineLength < length && !EndsLine(text[lineLength])) ++lineLength;
            if (measuring)
                widest = std::max(widest, writer.Width(text, lineLength));
            else
                writer.Draw(text, lineLength, band.top, band);
            moveDown();
            text += lineLength;
            length -= lineLength;
            if (length <= 0) break;
            if (!measuring && band.top >= rect.bottom) break;
            SkipLineBreak(text, length);
        }
    }
    if (measuring) {
        if (adjustWidth) rect.right = rect.left + widest;
        rect.bottom = band.top;
    }
}

TULabels::TULabels(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    color_ = palette().color(QPalette::Window);
    resize(65, 17);
}

void TULabels::SetCaption(std::u16string caption) {
    caption_ = std::move(caption);
    update();
}

void TULabels::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    update();
}

void TULabels::SetLayout(TTextLayout layout) {
    layout_ = layout;
    update();
}

void TULabels::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    update();
}

void TULabels::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    update();
}

void TULabels::SetTransparent(bool transparent) {
    transparent_ = transparent;
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    update();
}

void TULabels::SetRightToLeft(bool rightToLeft) {
    rightToLeft_ = rightToLeft;
    update();
}

void TULabels::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TULabels::SetFontColor(const QColor& color) {
    fontColor_ = color;
    update();
}

int TULabels::DrawTextBiDiModeFlags(int flags) const {
    if (!rightToLeft_) return flags;
    // Right-to-left mirrors left and right alignment; centred text stays centred.
    if (flags & DT_RIGHT)
        flags &= ~DT_RIGHT;
    else if (!(flags & DT_CENTER))
        flags |= DT_RIGHT;
    return flags | DT_RTLREADING;
}

void TULabels::DoDrawText(QPainter& painter, Rect& rect, int flags) const {
    const bool measuring = (flags & DT_CALCRECT) != 0;
    const char16_t* text = caption_.data();
    int length = static_cast<int>(caption_.size());
    // An empty label still measures one line high; so does a lone "&".
    static constexpr char16_t kBlank[] = u" ";
    static constexpr char16_t kAmpersandBlank[] = u"& ";
    if (measuring && caption_.empty()) {
        text = kBlank;
        length = 1;
    } else if (measuring && showAccelChar_ && caption_ == u"&") {
        text = kAmpersandBlank;
        length = 2;
    }
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    flags = DrawTextBiDiModeFlags(flags);
    painter.setFont(font());

    if (!isEnabled()) {
        // The engraved look: highlight one pixel down and right, then shadow.
        Rect moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
        painter.setPen(palette().color(QPalette::Light));
        DrawTextWide(painter, text, length, moved, flags, measuring);
        rect = Rect{moved.left - 1, moved.top - 1, moved.right - 1, moved.bottom - 1};
        painter.setPen(palette().color(QPalette::Dark));
        DrawTextWide(painter, text, length, rect, flags, measuring);
    } else {
        painter.setPen(fontColor_);
        DrawTextWide(painter, text, length, rect, flags, measuring);
    }
}

void TULabels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), color_);
    Rect area{0, 0, width(), height()};
    int flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0);
    if (alignment_ == TAlignment::taRightJustify) flags |= DT_RIGHT;
    if (alignment_ == TAlignment::taCenter) flags |= DT_CENTER;
    if (layout_ != TTextLayout::tlTop) {
        Rect measured = area;
        DoDrawText(painter, measured, flags | DT_CALCRECT);
        const int spare = height() - measured.bottom;
        const int offset = layout_ == TTextLayout::tlBottom ? spare : spare / 2;
        area.top += offset;
        area.bottom += offset;
    }
    DoDrawText(painter, area, flags);
}

}  // namespace kormel

/*
 * Holds one caption as a QTextDocument and paints it. setCaption lays the caption out and, through
 * takeUnderlines, swaps Qt's underlines for a list of stretches. After the text is drawn,
 * drawUnderlines puts each of these below its whole text line. size and paint use whatever layout
 * setCaption and setTextWidth last produced. Text with no colour of its own takes its colour at
 * paint time from the palette passed in.
 */
#include "ui/HtmlDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>

#include "ui/HtmlText.h"

namespace ui {

HtmlDocument::HtmlDocument() {
    // A zero margin makes size() the text alone and makes paint's topLeft the text's own corner.
    document_.setDocumentMargin(0);
}

void HtmlDocument::setCaption(const QString& caption, const QFont& font) {
    caption_ = caption;
    document_.setDefaultFont(font);
    // takeUnderlines must run after setHtml because it reads the fragments of the new content.
    document_.setHtml(HtmlToRichText(caption));
    takeUnderlines();
}

void HtmlDocument::setTextWidth(int width, Qt::Alignment alignment) {
    QTextOption option = document_.defaultTextOption();
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    // A width of 0 or less turns wrapping off and passes -1, which lets QTextDocument size itself
    // to the text, so lines break only at <br>.
    option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    document_.setDefaultTextOption(option);
    document_.setTextWidth(width > 0 ? width : -1);
}

// Notes every underlined stretch and takes Qt's own underline off it.
void HtmlDocument::takeUnderlines() {
    underlines_.clear();
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.fontUnderline()) continue;
            // A fragment with no foreground of its own records an invalid colour, and
            // drawUnderlines then uses the text colour current at paint time.
            const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
                                     ? format.foreground().color()
                                     : QColor();
            underlines_.push_back(
                {fragment.position(), fragment.position() + fragment.length(), color});
        }
    }
    // Positions are gathered first and formats are changed only afterwards, so the fragment walk
    // above never runs over a document that is being edited.
    for (const Underline& underline : underlines_) {
        QTextCursor cursor(&document_);
        cursor.setPosition(underline.start);
        cursor.setPosition(underline.end, QTextCursor::KeepAnchor);
        QTextCharFormat plain;
        plain.setFontUnderline(false);
        cursor.mergeCharFormat(plain);
    }
    if (underlines_.empty()) return;
    // Room between the lines for the underline below the last mark.
    QTextCursor all(&document_);
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    // LineDistanceHeight adds kUnderlineRoom pixels under every line of every block, which is why
    // callers add the same amount to their size hints.
    spaced.setLineHeight(kUnderlineRoom, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spaced);
}

// Each underline runs at the bottom of its text line, below every mark.
void HtmlDocument::drawUnderlines(QPainter& painter, const QColor& textColor) const {
    for (const Underline& underline : underlines_) {
        const QTextBlock block = document_.findBlock(underline.start);
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QPointF origin = layout->position();
        // Stretch positions are counted across the whole document, while line offsets are counted
        // from the start of the block.
        const int start = underline.start - block.position();
        const int end = underline.end - block.position();
        painter.setPen(QPen(underline.color.isValid() ? underline.color : textColor, 1));
        // In wrapped text, a stretch is cut into one piece for each line it covers. Lines it does
        // not reach give from >= to and are skipped.
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int from = std::max(start, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to) continue;
            // The line is placed below the line's descent, so it passes under any mark below a
            // letter. Example: a line at y 0 with ascent 12 and descent 3 draws at y 16.5 from the
            // layout origin.
            const qreal y = origin.y() + line.y() + line.ascent() + line.descent() + 1.5;
            painter.drawLine(QPointF(origin.x() + line.cursorToX(from), y),
                             QPointF(origin.x() + line.cursorToX(to), y));
        }
    }
}

QString HtmlDocument::plainText() const {
    return HtmlToPlainText(caption_);
}

QSize HtmlDocument::size() const {
    return document_.size().toSize();
}

void HtmlDocument::paint(QPainter& painter, QPoint topLeft, const QPalette& palette,
                         bool enabled) const {
    QAbstractTextDocumentLayout::PaintContext context;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    context.palette = palette;
    // The layout draws uncoloured text in the context's Text colour, so WindowText of the active
    // or the disabled group is copied there.
    context.palette.setColor(QPalette::Text, palette.color(group, QPalette::WindowText));
    painter.save();
    painter.translate(topLeft);
    // Underlines are drawn after the text and in the same translated coordinates. save and restore
    // keep the translation and the pen from leaking into the caller's painter.
    document_.documentLayout()->draw(&painter, context);
    drawUnderlines(painter, context.palette.color(QPalette::Text));
    painter.restore();
}

}  // namespace ui

/*
 * Shows a tagged caption as Qt rich text through QLabel. It also keeps an HtmlDocument of the same
 * caption, which tells whether any text is underlined and paints such captions itself so the
 * underline runs below the whole line.
 */
#include "ui/HtmlLabel.h"

#include <QPainter>

#include "ui/HtmlText.h"

namespace ui {

HtmlLabel::HtmlLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

HtmlLabel::HtmlLabel(const QString& caption, QWidget* parent) : HtmlLabel(parent) {
    setCaption(caption);
}

void HtmlLabel::setCaption(const QString& caption) {
    caption_ = caption;
    document_.setCaption(caption, font());
    setText(HtmlToRichText(caption));
}

QSize HtmlLabel::sizeHint() const {
    QSize size = QLabel::sizeHint();
    // Adds the room that takeUnderlines puts under each line, which QLabel's own rich-text layout
    // lacks.
    if (document_.hasUnderline()) size.rheight() += HtmlDocument::kUnderlineRoom;
    return size;
}

QSize HtmlLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    if (document_.hasUnderline()) size.rheight() += HtmlDocument::kUnderlineRoom;
    return size;
}

void HtmlLabel::paintEvent(QPaintEvent* event) {
    if (!document_.hasUnderline()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect();
    // The caption is laid out again on each paint, because the font and the contents width may
    // have changed since setCaption.
    document_.setCaption(caption_, font());
    document_.setTextWidth(wordWrap() ? area.width() : 0, alignment());
    const QSize size = document_.size();
    int top = area.top();
    if (alignment() & Qt::AlignVCenter) top += (area.height() - size.height()) / 2;
    if (alignment() & Qt::AlignBottom) top += area.height() - size.height();
    int left = area.left();
    // With word wrap, the document aligns its lines within the width itself. Without it, the whole
    // block is placed here. Example: width 200, text 120 and AlignHCenter move left by 40.
    if (!wordWrap() && (alignment() & Qt::AlignHCenter)) left += (area.width() - size.width()) / 2;
    if (!wordWrap() && (alignment() & Qt::AlignRight)) left += area.width() - size.width();
    QPainter painter(this);
    document_.paint(painter, {left, top}, palette(), isEnabled());
}

QString HtmlLabel::plainText() const {
    return HtmlToPlainText(caption_);
}

}  // namespace ui

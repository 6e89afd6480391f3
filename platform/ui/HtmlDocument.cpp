#include "ui/HtmlDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

#include "ui/HtmlText.h"

namespace ui {

HtmlDocument::HtmlDocument() {
    document_.setDocumentMargin(0);
}

void HtmlDocument::setCaption(const QString& caption, const QFont& font) {
    caption_ = caption;
    document_.setDefaultFont(font);
    document_.setHtml(HtmlToRichText(caption));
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
    context.palette.setColor(QPalette::Text, palette.color(group, QPalette::WindowText));
    painter.save();
    painter.translate(topLeft);
    document_.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace ui

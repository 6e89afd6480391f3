#include "ui/HtmlLabel.h"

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
    setText(HtmlToRichText(caption));
}

QString HtmlLabel::plainText() const {
    return HtmlToPlainText(caption_);
}

}  // namespace ui

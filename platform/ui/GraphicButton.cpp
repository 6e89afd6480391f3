#include "ui/GraphicButton.h"

#include "ui/HtmlText.h"

namespace ui {

GraphicButton::GraphicButton(QWidget* parent) : QPushButton(parent) {}

GraphicButton::GraphicButton(const QString& caption, QWidget* parent) : QPushButton(parent) {
    setCaption(caption);
}

void GraphicButton::setCaption(const QString& caption) {
    caption_ = caption;
    // A single "&" would make a keyboard shortcut of the next letter.
    QString shown = HtmlToPlainText(caption);
    shown.replace(u'&', QStringLiteral("&&"));
    setText(shown);
}

}  // namespace ui

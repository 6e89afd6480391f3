/*
 * Keeps a caption and an alignment; each setter schedules a repaint, and paintEvent draws the
 * caption, middle-elided to fit, over the ordinary frame.
 */
#include "ui/Panel.h"

#include <QPainter>

namespace ui {

Panel::Panel(QWidget* parent) : QFrame(parent) {}

void Panel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Panel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Two pixels of inset on each side; the elision measures against this narrowed width.
    const QRect area = contentsRect().adjusted(2, 0, -2, 0);
    const QString shown = fontMetrics().elidedText(caption_, Qt::ElideMiddle, area.width());
    painter.drawText(area, static_cast<int>(alignment_ | Qt::TextSingleLine), shown);
}

}  // namespace ui

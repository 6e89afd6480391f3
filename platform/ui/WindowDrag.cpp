/*
 * Installs an event filter on the handle widget that moves the handle's top-level window on a
 * left-button drag. A press records the mouse and window positions, a move applies their offset
 * only while the manual path is active, and a release ends it.
 */
#include "ui/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

WindowDrag* WindowDrag::enable(QWidget* handle) {
    return new WindowDrag(handle);
}

WindowDrag::WindowDrag(QWidget* handle) : QObject(handle), handle_(handle) {
    handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_) return false;
    QWidget* window = handle_->window();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            QWindow* native = window->windowHandle();
            // Where the window system can move the window, it takes the drag over.
            dragging_ = !(native && native->startSystemMove());
            pressGlobal_ = mouse->globalPosition().toPoint();
            windowStart_ = window->pos();
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (dragging_ && (mouse->buttons() & Qt::LeftButton))
                window->move(windowStart_ + mouse->globalPosition().toPoint() - pressGlobal_);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragging_ = false;
            break;
        default:
            break;
    }
    return false;
}

}  // namespace ui

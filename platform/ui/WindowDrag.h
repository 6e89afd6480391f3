// Dragging a window by one of its widgets, for borderless windows whose title
// strip is a picture: while the left mouse button is held on the handle, the
// window follows the mouse. The window system moves it where it can
// (QWindow::startSystemMove, as a title bar does); without one that does, the
// window is moved by the mouse's own movement. Other buttons do nothing. The
// handle still gets its mouse events.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace ui {

class WindowDrag : public QObject {
    Q_OBJECT
  public:
    // Makes handle drag its window; the drag object belongs to the handle.
    static WindowDrag* enable(QWidget* handle);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit WindowDrag(QWidget* handle);

    QWidget* handle_;
    bool dragging_ = false;  // moving the window ourselves
    QPoint pressGlobal_;
    QPoint windowStart_;
};

}  // namespace ui

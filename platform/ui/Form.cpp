#include "ui/Form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <map>

#include "ui/Application.h"

namespace ui {
namespace {

// Long enough for any window system to show a window, short enough that a form
// that cannot be shown does not hold its caller up for long.
constexpr int kShowPaintedWait = 3000;
// How often that wait looks at its deadline while no event comes.
constexpr int kShowPaintedPoll = 50;

std::map<win::HWND, Form*>& Forms() {
    static std::map<win::HWND, Form*> forms;
    return forms;
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    handle_ = win::RegisterWindow([this](unsigned msg, win::WPARAM wParam, win::LPARAM lParam) {
        return WndProc(msg, wParam, lParam);
    });
    Forms()[handle_] = this;
}

Form::~Form() {
    Forms().erase(handle_);
    win::UnregisterWindow(handle_);
}

Form* Form::fromHandle(win::HWND handle) {
    const auto found = Forms().find(handle);
    return found == Forms().end() ? nullptr : found->second;
}

void Form::setFixedClientSize(int width, int height, bool closeButton) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    if (closeButton) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(width, height);
}

void Form::setBorderlessClientSize(int width, int height) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(width, height);
}

void Form::centerOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Form::showPainted() {
    show();
    QWindow* window = windowHandle();
    // The window system maps the window and asks for its first drawing in its
    // own time; wait for that, but never for ever (a minimised window, say).
    QDeadlineTimer deadline(kShowPaintedWait);
    // Wakes the wait for more events below again and again: one timer of the whole
    // wait may fire a little before the deadline (a coarse timer is aligned either
    // way), and the wait would then sleep on until some event happened to come.
    QTimer wake;
    wake.start(kShowPaintedPoll);
    while (window && !window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    if (window && window->isExposed()) repaint();
}

win::LRESULT Form::WndProc(unsigned, win::WPARAM, win::LPARAM) {
    return 0;
}

void Form::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Application::formClosed(this);
}

}  // namespace ui

// A top-level window of the suite.
//
// Every form registers a window handle with the message layer (Messages.h) when it
// is created and keeps it until it is destroyed, hidden or not, so SendMessage and
// PostMessage reach a hidden form too. Messages arrive in WndProc.
//
// Closing the application's main form (Application.h) ends the program; closing
// any other form only hides it. A form that overrides closeEvent must call this
// class's closeEvent when it lets the close go ahead.
#pragma once

#include <QWidget>

#include "win/Messages.h"

namespace ui {

class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    win::HWND handle() const { return handle_; }
    // The form that registered this handle, or null.
    static Form* fromHandle(win::HWND handle);

    // A fixed-size window of this client size with a title bar, system menu and
    // minimise button only (no maximise, no resizing); closable unless told so.
    void setFixedClientSize(int width, int height, bool closeButton = true);
    // A fixed-size window of this client size with no border and no title bar (a
    // picture may serve as its title strip, see WindowDrag.h).
    void setBorderlessClientSize(int width, int height);
    void centerOnScreen();
    // Shows the form and turns the event loop until the window system has put it
    // on the screen and it is drawn, so that a long step right after it (one that
    // turns no event loop) leaves a drawn window, not an empty frame.
    void showPainted();

  protected:
    // The form's window procedure; the default answers 0.
    virtual win::LRESULT WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam);
    void closeEvent(QCloseEvent* event) override;

  private:
    win::HWND handle_ = 0;
};

}  // namespace ui

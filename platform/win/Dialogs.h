// The dialog service: every message box and every modal dialog of the suite goes
// through ShowDialog. The GUI layer installs a presenter that shows real windows;
// tests install a scripted responder that answers and records each dialog, and a
// dialog that nobody answers fails instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/Messages.h"

namespace win {

// Buttons and icons of a standard message box (the values Windows uses).
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// Answers (the values Windows uses).
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Values of DialogRequest::defaultAnswer and cancelAnswer besides a button's answer:
// no button (Enter, or Escape and the close box, do nothing), or the message box's
// own rule (Enter presses the first button; Escape answers Cancel, or a lone button).
constexpr int kNoButton = 0;
constexpr int kStandardChoice = -1;

struct DialogRequest {
    std::string kind = "MessageBox";  // which dialog: "MessageBox", "Prompt", ...
    HWND owner = 0;                   // 0: no owner window
    std::u16string caption;
    std::u16string text;
    bool html = false;                    // text uses the HTML-label subset
    unsigned flags = MB_OK;               // MB_* buttons and icon
    std::vector<std::u16string> buttons;  // captions of a dialog's own buttons, if any
    // A dialog's own set of buttons: their answers in the order shown, captioned by
    // buttons. Empty: the MB_* buttons of flags. A button answering 0 closes nothing.
    std::vector<int> answers;
    int defaultAnswer = kStandardChoice;  // the button Enter presses
    int cancelAnswer = kStandardChoice;   // what Escape and the close box answer
};

using DialogPresenter = std::function<int(const DialogRequest&)>;

// Shows the dialog through the installed presenter and returns its answer.
int ShowDialog(const DialogRequest& request);
// A standard message box.
int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
               unsigned flags);

// A presenter for programs without a display: writes the caption and the text
// (UTF-8) to standard output and answers the first button (IDOK for a lone OK).
int ShowDialogOnTerminal(const DialogRequest& request);

// Installed by the GUI layer (on-screen) or by tests (scripted); returns the previous one.
DialogPresenter SetDialogPresenter(DialogPresenter presenter);

}  // namespace win

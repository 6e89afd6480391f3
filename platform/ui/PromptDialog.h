// The prompt dialog and the on-screen presenter of the dialog service.
//
// Every message box and prompt of the suite goes through win::ShowDialog
// (Dialogs.h). On screen it is a PromptDialog: a modal window with an optional
// icon, a text (plain, or in the HTML subset of HtmlText.h) and a row of buttons.
// Its buttons are named after their answers ("IDOK", "IDYES", ...) and the text
// label is "lblText", so tests can find and press them.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <string>
#include <vector>

#include "win/Dialogs.h"

class QLabel;
class QHBoxLayout;

namespace ui {

struct PromptButton {
    int answer = win::IDOK;  // what exec() returns when it is pressed
    QString caption;
};

class PromptDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PromptDialog(QWidget* parent = nullptr);

    void setText(const QString& text, bool html);
    // MB_ICONERROR, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONINFORMATION or 0 for none.
    void setIcon(unsigned iconFlag);
    // defaultAnswer: the button Enter presses; cancelAnswer: what Escape and the
    // close box answer (0: they do nothing).
    void setButtons(const std::vector<PromptButton>& buttons, int defaultAnswer, int cancelAnswer);
    void setTextAppearance(const QFont& font, const QColor& color);
    // Sets the window title and widens the dialog so that a title bar shows it
    // whole, next to the window manager's buttons.
    void setCaption(const QString& caption);

  protected:
    void reject() override;
    // Some window managers offer a minimise button whatever the dialog asks for;
    // a minimised message box would leave its program waiting with nothing on
    // screen, so it comes straight back.
    void changeEvent(QEvent* event) override;

  private:
    QLabel* icon_;
    QLabel* text_;
    QHBoxLayout* buttonRow_;
    int cancelAnswer_ = 0;
};

// Font and text colour of the dialogs of one kind (DialogRequest::kind); a kind
// without an appearance uses the application's font and colours.
struct DialogAppearance {
    QFont font;
    QColor textColor;
};
void SetDialogAppearance(const std::string& kind, const DialogAppearance& appearance);

// The buttons of a request: its MB_* button set, captioned by request.buttons when
// that gives one caption per button, else by the standard captions.
std::vector<PromptButton> ButtonsOf(const win::DialogRequest& request);

// The on-screen presenter that Application installs: shows the request modally
// over its owner form (centred on the screen without one) and returns the answer.
// Without a screen (offscreen platform) a dialog left unanswered for 20 seconds
// ends the program with a message naming it, so a test that forgot to script its
// dialogs fails instead of hanging.
int ShowDialogOnScreen(const win::DialogRequest& request);

// A modal prompt with one OK button and an HTML-subset text, through the dialog
// service (kind "Prompt"). The answer is IDOK, or whatever a test's responder says.
int ShowPrompt(const std::u16string& htmlText, const std::u16string& caption = {},
               win::HWND owner = 0);

}  // namespace ui

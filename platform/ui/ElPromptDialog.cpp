/*
 * Turns the prompt dialog's properties into a win::DialogRequest and shows it through the dialog
 * service. Request walks the MsgDlgBtn slots in order and collects the modal result and caption of
 * each button in the set. It then marks the default and cancel answers only if those buttons are
 * present. Execute registers the dialog's font and text colour for its kind, shows the request,
 * and passes the result to OnClose.
 */
#include "ui/ElPromptDialog.h"

#include <QApplication>
#include <QPalette>

#include "ui/PromptDialog.h"

namespace ui {
namespace {

constexpr const char* kKind = "ElPromptDialog";

unsigned IconOf(MsgDlgType type) {
    switch (type) {
        case mtWarning:
            return win::MB_ICONWARNING;
        case mtError:
            return win::MB_ICONERROR;
        case mtInformation:
            return win::MB_ICONINFORMATION;
        case mtConfirmation:
            return win::MB_ICONQUESTION;
        default:
            // mtCustom gets no icon flag.
            return 0;
    }
}

// The button's result when it is in the set, else no button at all.
int AnswerIfShown(const MsgDlgButtons& buttons, MsgDlgBtn button) {
    // For example, the default CancelButton mbYes with Buttons {mbOK} gives kNoButton, so Escape
    // is tied to no button.
    return buttons.contains(button) ? ModalResultOf(button) : win::kNoButton;
}

}  // namespace

ModalResult ModalResultOf(MsgDlgBtn button) {
    // Indexed by MsgDlgBtn, so mbHelp maps to mrNone.
    static constexpr ModalResult kResults[kButtonKinds] = {
        mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
        mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return kResults[button];
}

ElPromptDialog::ElPromptDialog()
    : ControlTexts{u"&Yes",           u"&No",         u"OK",      u"Cancel",
                   u"&Abort",         u"&Retry",      u"&Ignore", u"&All",
                   u"N&o to All",     u"Yes to &All", u"&Help",   u"Show next time",
                   u"%d seconds left"} {}

win::DialogRequest ElPromptDialog::Request() const {
    win::DialogRequest request;
    request.kind = kKind;
    request.owner = Owner;
    request.caption = DialogCaption;
    request.text = Message;
    request.html = IsHTML;
    request.flags = IconOf(DlgType);
    for (int slot = 0; slot < kButtonKinds; ++slot) {
        const auto button = static_cast<MsgDlgBtn>(slot);
        if (!Buttons.contains(button)) continue;
        request.answers.push_back(ModalResultOf(button));
        // The caption comes from the same slot, so answers and buttons line up index by index.
        request.buttons.push_back(ControlTexts[slot]);
    }
    request.defaultAnswer = AnswerIfShown(Buttons, DefaultButton);
    request.cancelAnswer = AnswerIfShown(Buttons, CancelButton);
    return request;
}

int ElPromptDialog::Execute() {
    // The appearance is registered before ShowDialog so that the presenter uses this dialog's
    // font.
    SetDialogAppearance(kKind, {Font, QApplication::palette().color(QPalette::WindowText)});
    const int result = win::ShowDialog(Request());
    // OnClose receives the same result that Execute returns.
    if (OnClose) OnClose(*this, result);
    return result;
}

}  // namespace ui

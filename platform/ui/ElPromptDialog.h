// The prompt dialog component: a message dialog whose caption, text, icon, set of
// buttons, default and cancel button and button captions are properties, shown
// modally by Execute through the dialog service (kind "ElPromptDialog").
//
//   ui::ElPromptDialog dialog;
//   dialog.DlgType = ui::mtWarning;
//   dialog.Buttons = {ui::mbYes, ui::mbNo};
//   dialog.ControlTexts[ui::mbYes] = u"Có";
//   dialog.DialogCaption = u"Thông báo";
//   dialog.Message = u"...";
//   int result = dialog.Execute();  // mrYes, mrNo, ...
//
// Buttons appear in the order of MsgDlgBtn. The default (Enter) and cancel
// (Escape, close box) buttons are marked only when they are in the set. There are
// no button pictures, no show-again box and no count-down: ControlTexts keeps
// their texts in slots 11 and 12 only. The help button closes nothing (there is
// no help to show); an empty set of buttons shows a lone OK button.
#pragma once

#include <QFont>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "win/Dialogs.h"

namespace ui {

enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The dialog buttons in their order on the dialog; also the slots of ControlTexts.
enum MsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
};
constexpr int kButtonKinds = mbHelp + 1;

// A set of dialog buttons.
class MsgDlgButtons {
  public:
    MsgDlgButtons() = default;
    MsgDlgButtons(std::initializer_list<MsgDlgBtn> buttons) {
        for (MsgDlgBtn button : buttons) bits_ |= Bit(button);
    }
    bool contains(MsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }
    bool empty() const { return bits_ == 0; }
    bool operator==(const MsgDlgButtons&) const = default;

  private:
    static unsigned Bit(MsgDlgBtn button) { return 1u << button; }
    unsigned bits_ = 0;
};

// Modal results, as the dialog returns them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};
// The result a button closes the dialog with (mrNone for help).
ModalResult ModalResultOf(MsgDlgBtn button);

// ControlTexts slots after the buttons' own.
constexpr int kShowAgainSlot = 11;
constexpr int kCountDownSlot = 12;
constexpr int kControlTextCount = 13;

class ElPromptDialog {
  public:
    ElPromptDialog();

    MsgDlgType DlgType = mtWarning;
    MsgDlgButtons Buttons;
    MsgDlgBtn DefaultButton = mbYes;
    MsgDlgBtn CancelButton = mbYes;
    bool IsHTML = false;  // caption and text in the HTML subset of HtmlText.h
    QFont Font;
    // Captions of the buttons by MsgDlgBtn, then the show-again box and the count-down.
    std::array<std::u16string, kControlTextCount> ControlTexts;
    std::u16string DialogCaption;
    std::u16string Message;
    win::HWND Owner = 0;
    // Runs when the dialog has closed, with the modal result.
    std::function<void(ElPromptDialog& sender, int modalResult)> OnClose;

    // Shows the dialog modally and returns the modal result it closed with.
    int Execute();

    // What Execute hands to the dialog service.
    win::DialogRequest Request() const;
};

}  // namespace ui

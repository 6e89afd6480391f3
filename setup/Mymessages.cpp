#include "setup/Mymessages.h"

#include <QFont>
#include <array>
#include <stdexcept>

#include "setup/Convert.h"
#include "win/CodePage.h"

namespace setup {

int LastResult = 0;

namespace {

TMyMessage* gMyMessage = nullptr;

// The Vietnamese captions of the buttons Yes .. Yes to All, in TCVN3: "Có", "Không",
// "Đồng ý", "Hủy bỏ", "Hủy bỏ", "Làm lại", "Bỏ qua", "Tất cả", "Lấy hết", "Bỏ hết".
constexpr std::array<const char*, ui::mbYesToAll + 1> kVietnameseButtons = {
    "C\xE3",         "Kh\xABng",  "\xA7\xE5ng \xFD", "H\xF1y b\xE1",  "H\xF1y b\xE1",
    "L\xB5m l\xB9i", "B\xE1 qua", "T\xCAt c\xB6",    "L\xCAy h\xD5t", "B\xE1 h\xD5t",
};

void ChooseDefaultAndCancel(ui::ElPromptDialog& dialog, const ui::MsgDlgButtons& buttons) {
    if (buttons.contains(ui::mbOK)) dialog.DefaultButton = ui::mbOK;
    if (buttons.contains(ui::mbYes)) dialog.DefaultButton = ui::mbYes;
    if (buttons.contains(ui::mbCancel)) dialog.CancelButton = ui::mbCancel;
    if (buttons.contains(ui::mbNo)) dialog.CancelButton = ui::mbNo;
}

// TCVN3 carried in a wide string reaches the table through the ANSI code page.
std::u16string WidenTcvn(const std::u16string& carried) {
    return TcvnToWide(win::WideToAnsi(carried));
}

}  // namespace

TMyMessage::TMyMessage() {
    elpMsgDialog.DlgType = ui::mtWarning;
    elpMsgDialog.DefaultButton = ui::mbYes;
    elpMsgDialog.CancelButton = ui::mbYes;
    elpMsgDialog.IsHTML = false;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);  // 8 pt at 96 dpi
    elpMsgDialog.Font = font;
    elpMsgDialog.OnClose = [this](ui::ElPromptDialog& sender, int modalResult) {
        elpMsgDialogClose(sender, modalResult);
    };
    DataModuleCreate();
    gMyMessage = this;
}

TMyMessage::~TMyMessage() {
    if (gMyMessage == this) gMyMessage = nullptr;
}

void TMyMessage::DataModuleCreate() {
    LastResult = 0;
}

void TMyMessage::elpMsgDialogClose(ui::ElPromptDialog&, int modalResult) {
    LastResult = modalResult;
}

TMyMessage* MyMessage() {
    return gMyMessage;
}

int ShowVnMessage(const std::u16string& caption, const std::u16string& msg, ui::MsgDlgType dlgType,
                  const ui::MsgDlgButtons& buttons, std::string_view language) {
    if (!gMyMessage) throw std::logic_error("ShowVnMessage before the message module exists");
    ui::ElPromptDialog& dialog = gMyMessage->elpMsgDialog;
    if (language == "VietNamese") {
        for (int slot = 0; slot < static_cast<int>(kVietnameseButtons.size()); ++slot)
            dialog.ControlTexts[slot] = TcvnToWide(kVietnameseButtons[slot]);
    }
    ChooseDefaultAndCancel(dialog, buttons);
    dialog.DlgType = dlgType;
    dialog.DialogCaption = WidenTcvn(caption);
    dialog.Message = WidenTcvn(msg);
    dialog.Buttons = buttons;
    dialog.Execute();
    return LastResult;
}

}  // namespace setup

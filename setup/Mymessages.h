// Setup's message dialog: every message Setup shows goes through ShowVnMessage.
//
// Captions and texts arrive in TCVN3, one code unit per byte, and are widened by
// the installer's own table (Convert.h) when shown. For Vietnamese the dialog's
// button captions become Vietnamese too; they, the default button and the cancel
// button persist from one call to the next.
#pragma once

#include <string>
#include <string_view>

#include "ui/ElPromptDialog.h"

namespace setup {

// The modal result of the last closed dialog; 0 after start-up.
extern int LastResult;

// The data module that holds the message dialog; the program makes one at start
// and keeps it until it ends. ShowVnMessage uses the one that lives.
class TMyMessage {
  public:
    TMyMessage();
    ~TMyMessage();
    TMyMessage(const TMyMessage&) = delete;
    TMyMessage& operator=(const TMyMessage&) = delete;

    ui::ElPromptDialog elpMsgDialog;

    void DataModuleCreate();
    void elpMsgDialogClose(ui::ElPromptDialog& sender, int modalResult);
};

// The living data module; nullptr before the program made it.
TMyMessage* MyMessage();

// Shows msg under caption (both TCVN3 in wide strings) modally and returns the
// modal result. language "VietNamese" (exactly) puts the Vietnamese captions on the
// buttons. Requires a living TMyMessage.
int ShowVnMessage(const std::u16string& caption, const std::u16string& msg, ui::MsgDlgType dlgType,
                  const ui::MsgDlgButtons& buttons, std::string_view language);

}  // namespace setup

/*
 * Routes every dialog through one presenter kept in a mutex-guarded slot: SetDialogPresenter swaps
 * it, and ShowDialog copies and calls it, aborting the process when none is installed.
 */
#include "win/Dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "win/CodePage.h"

namespace win {

namespace {

struct PresenterSlot {
    std::mutex mutex;
    DialogPresenter presenter;
};

PresenterSlot& Slot() {
    static PresenterSlot slot;
    return slot;
}

// Nobody can answer: a headless run must never wait for a person, so the dialog
// is reported and the process ends.
[[noreturn]] void NoPresenter(const DialogRequest& request) {
    std::fprintf(stderr, "win::ShowDialog: no presenter for %s \"%s\": %s\n", request.kind.c_str(),
                 WideToUtf8(request.caption).c_str(), WideToUtf8(request.text).c_str());
    std::abort();
}

}  // namespace

int ShowDialog(const DialogRequest& request) {
    DialogPresenter presenter;
    {
        std::lock_guard lock(Slot().mutex);
        // Called only after the lock is released, so a presenter may itself show a dialog or swap
        // presenters without deadlocking.
        presenter = Slot().presenter;
    }
    if (!presenter) NoPresenter(request);
    return presenter(request);
}

int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
               unsigned flags) {
    DialogRequest request;
    request.kind = "MessageBox";
    request.owner = owner;
    request.caption = caption;
    request.text = text;
    request.flags = flags;
    return ShowDialog(request);
}

int ShowDialogOnTerminal(const DialogRequest& request) {
    std::printf("%s: %s\n", WideToUtf8(request.caption).c_str(), WideToUtf8(request.text).c_str());
    std::fflush(stdout);
    // The low four bits pick the button set and icon bits are ignored; example: MB_YESNO |
    // MB_ICONQUESTION is 0x24, masked to 0x04, answered IDYES.
    switch (request.flags & 0x0F) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

DialogPresenter SetDialogPresenter(DialogPresenter presenter) {
    std::lock_guard lock(Slot().mutex);
    // The previous presenter is handed back so the caller can reinstall it.
    std::swap(Slot().presenter, presenter);
    return presenter;
}

}  // namespace win

// Test support: a scripted responder for the dialog service (Dialogs.h).
//
//   win::testing::ScriptedDialogs dialogs;
//   dialogs.answer(win::IDYES);            // the next dialog is answered "Yes"
//   RunSomething();
//   ASSERT_EQ(dialogs.shown().size(), 1u);
//   EXPECT_EQ(dialogs.shown()[0].request.caption, u"Error COM Office");
//
// While it lives it is the dialog presenter. Each dialog takes the next scripted
// answer; a dialog with no answer left fails the current test and gets IDCANCEL,
// so nothing ever waits for a person. Answers left unused when it is destroyed
// fail the test too. Without any presenter installed, ShowDialog itself reports
// the dialog on stderr and aborts.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "win/Dialogs.h"

namespace win::testing {

struct ShownDialog {
    DialogRequest request;
    int answer = 0;
};

class ScriptedDialogs {
  public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues a fixed answer for the next dialog.
    ScriptedDialogs& answer(int result);
    // Queues a responder for the next dialog (it may inspect the request).
    ScriptedDialogs& answer(std::function<int(const DialogRequest&)> responder);
    // Answers every further dialog with result once the queue is empty.
    ScriptedDialogs& answerAlways(int result);

    // Every dialog shown so far, in order, with the answer it got.
    const std::vector<ShownDialog>& shown() const { return shown_; }

  private:
    int respond(const DialogRequest& request);

    std::deque<std::function<int(const DialogRequest&)>> script_;
    std::function<int(const DialogRequest&)> fallback_;
    std::vector<ShownDialog> shown_;
    DialogPresenter previous_;
};

}  // namespace win::testing

/*
 * Installs a scripted dialog presenter for the object's lifetime and records every request it
 * handles in shown_. Each request takes the front of the answer queue, then the answerAlways
 * responder, and with neither it fails the test and answers IDCANCEL. The constructor keeps the
 * presenter it replaced and the destructor puts it back, so scripts can nest.
 */
#include "win/testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "win/CodePage.h"

namespace win::testing {

ScriptedDialogs::ScriptedDialogs() {
    previous_ =
        SetDialogPresenter([this](const DialogRequest& request) { return respond(request); });
}

ScriptedDialogs::~ScriptedDialogs() {
    // Restored before the leftover check, so any dialog after this point goes to the earlier
    // presenter again.
    SetDialogPresenter(std::move(previous_));
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted dialog answer(s) were never used";
}

ScriptedDialogs& ScriptedDialogs::answer(int result) {
    return answer([result](const DialogRequest&) { return result; });
}

ScriptedDialogs& ScriptedDialogs::answer(std::function<int(const DialogRequest&)> responder) {
    script_.push_back(std::move(responder));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerAlways(int result) {
    fallback_ = [result](const DialogRequest&) { return result; };
    return *this;
}

int ScriptedDialogs::respond(const DialogRequest& request) {
    std::function<int(const DialogRequest&)> responder;
    if (!script_.empty()) {
        // Moved out and popped, so each scripted answer serves exactly one dialog; the fallback
        // below is copied because it serves every later one.
        responder = std::move(script_.front());
        script_.pop_front();
    } else if (fallback_) {
        responder = fallback_;
    }
    // For an unexpected dialog this IDCANCEL is also the answer recorded in shown_.
    int result = IDCANCEL;
    if (responder) {
        result = responder(request);
    } else {
        ADD_FAILURE() << "unexpected " << request.kind << " \"" << WideToUtf8(request.caption)
                      << "\": " << WideToUtf8(request.text);
    }
    shown_.push_back({request, result});
    return result;
}

}  // namespace win::testing

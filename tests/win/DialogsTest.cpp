/*
 * Tests the dialog layer through ScriptedDialogs. While a ScriptedDialogs object lives, it answers
 * MessageBox and ShowDialog requests from its queue of fixed answers or functions, one per request
 * in order. It also records each request with its answer. An inner script takes over from an outer
 * one until it ends. A request with no answer left, or an answer never used, fails the test, and a
 * dialog with no script at all ends the process.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "win/Dialogs.h"
#include "win/testing/ScriptedDialogs.h"

using namespace win;
using win::testing::ScriptedDialogs;

namespace {

TEST(Dialogs, ScriptedAnswersAreGivenInOrderAndRecorded) {
    ScriptedDialogs dialogs;
    // The second answer is a function of the request, consulted only for the second dialog; it
    // gives IDOK because that request's kind is Prompt.
    dialogs.answer(IDNO).answer(
        [](const DialogRequest& r) { return r.kind == "Prompt" ? IDOK : IDABORT; });
    EXPECT_EQ(MessageBox(0x10, u"Xoá tệp?", u"Hỏi", MB_YESNO | MB_ICONQUESTION), IDNO);
    DialogRequest prompt;
    prompt.kind = "Prompt";
    prompt.html = true;
    prompt.text = u"<b>Xong</b>";
    EXPECT_EQ(ShowDialog(prompt), IDOK);

    ASSERT_EQ(dialogs.shown().size(), 2u);
    const win::testing::ShownDialog& box = dialogs.shown()[0];
    EXPECT_EQ(box.request.kind, "MessageBox");
    EXPECT_EQ(box.request.owner, 0x10u);
    EXPECT_EQ(box.request.caption, u"Hỏi");
    EXPECT_EQ(box.request.text, u"Xoá tệp?");
    EXPECT_EQ(box.request.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(box.answer, IDNO);
    EXPECT_TRUE(dialogs.shown()[1].request.html);
}

TEST(Dialogs, UnansweredDialogFailsTheTestInsteadOfWaiting) {
    // With no answer queued, the dialog returns IDCANCEL at once and the test fails without fatal
    // error, so nothing blocks. An answer queued but never consumed fails the test when its script
    // is destroyed.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(MessageBox(0, u"text", u"caption", MB_OK), IDCANCEL);
        },
        "unexpected MessageBox \"caption\"");
    EXPECT_NONFATAL_FAILURE({ ScriptedDialogs().answer(IDOK); }, "never used");
    ScriptedDialogs always;
    always.answerAlways(IDYES);
    EXPECT_EQ(MessageBox(0, u"a", u"b", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(0, u"a", u"b", MB_YESNO), IDYES);
}

TEST(Dialogs, ResponderRestoresThePreviousPresenter) {
    ScriptedDialogs outer;
    outer.answer(IDRETRY);
    {
        ScriptedDialogs inner;
        inner.answer(IDIGNORE);
        EXPECT_EQ(MessageBox(0, u"", u"", MB_ABORTRETRYIGNORE), IDIGNORE);
    }
    EXPECT_EQ(MessageBox(0, u"", u"", MB_RETRYCANCEL), IDRETRY);
}

TEST(DialogsDeathTest, DialogWithoutPresenterEndsTheProgram) {
    EXPECT_DEATH(MessageBox(0, u"nobody answers", u"Lỗi", MB_OK),
                 "no presenter for MessageBox \"Lỗi\": nobody answers");
}

}  // namespace

/*
 * Tests setup::ShowVnMessage, which shows a message with a TCVN3-coded caption and text as
 * Unicode. It chooses Vietnamese or English button captions, an icon flag from the message type,
 * and the default and cancel buttons, and it keeps the result in setup::LastResult. MymessagesTest
 * does not open a real dialog: ScriptedDialogs records each request and replies with queued
 * answers. MymessagesOnScreenTest runs the real dialog offscreen and drives it with key presses.
 * Both fixtures keep a setup::TMyMessage alive; without one the call throws std::logic_error. The
 * button language and the cancel button carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "../ui/QtEnvironment.h"
#include "setup/Mymessages.h"
#include "ui/Application.h"
#include "win/CodePage.h"
#include "win/testing/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

namespace {

using setup::ShowVnMessage;
using win::testing::ScriptedDialogs;

// Setup's texts as its callers pass them: TCVN3 bytes, one code unit per byte.
std::u16string Carried(std::string_view tcvn) {
    return win::AnsiToWide(tcvn);
}

const std::u16string kCaption = Carried("Th\xABng b\xB8o");  // Thông báo
const std::u16string kCompletion =
    Carried(  // Bộ phần mềm Tavilo đã đựoc cài đặt trên máy tình của bạn
        "B\xE9 ph\xC7n m\xD2m Tavilo \xAE\xB7 \xAE\xF9oc c\xB5i \xAE\xC6t tr\xAAn m\xB8y t\xD7nh "
        "c\xF1"
        "a b\xB9n");

// All eleven buttons, in this order. The expected captions and answer codes in the second test are
// listed in the same order.
const ui::MsgDlgButtons kAllButtons = {ui::mbYes,     ui::mbNo,       ui::mbOK,     ui::mbCancel,
                                       ui::mbAbort,   ui::mbRetry,    ui::mbIgnore, ui::mbAll,
                                       ui::mbNoToAll, ui::mbYesToAll, ui::mbHelp};

class MymessagesTest : public ::testing::Test {
  protected:
    // Must exist while ShowVnMessage runs. Its elpMsgDialog fields are also read to see which
    // settings persist.
    setup::TMyMessage module_;
    // Records each request shown and replies with the answers queued by answer() or
    // answerAlways().
    ScriptedDialogs dialogs_;

    // Assumes at least one dialog was shown; calling back() on an empty list is undefined.
    const win::DialogRequest& last() const { return dialogs_.shown().back().request; }
};

TEST_F(MymessagesTest, SetupsCompletionMessageIsShownInVietnamese) {
    // Exactly one reply is queued, and the IDOK reply is expected back as mrOk.
    dialogs_.answer(win::IDOK);
    EXPECT_EQ(ShowVnMessage(kCaption, kCompletion, ui::mtInformation, {ui::mbOK}, "VietNamese"),
              ui::mrOk);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    const win::DialogRequest& shown = last();
    EXPECT_EQ(shown.kind, "ElPromptDialog");
    EXPECT_EQ(shown.caption, u"Thông báo");
    EXPECT_EQ(shown.text, u"Bộ phần mềm Tavilo đã đựoc cài đặt trên máy tình của bạn");
    EXPECT_FALSE(shown.html);
    // mtInformation maps to MB_ICONINFORMATION. Later tests map mtConfirmation to MB_ICONQUESTION
    // and mtError to MB_ICONERROR.
    EXPECT_EQ(shown.flags, win::MB_ICONINFORMATION);
    EXPECT_EQ(shown.answers, std::vector<int>{ui::mrOk});
    EXPECT_EQ(shown.buttons, std::vector<std::u16string>{u"Đồng ý"});
    EXPECT_EQ(shown.defaultAnswer, ui::mrOk);
    EXPECT_EQ(shown.cancelAnswer, win::kNoButton);  // the cancel property is still Yes
}

TEST_F(MymessagesTest, ButtonCaptionsAreEnglishUntilAVietnameseCallAndStayVietnamese) {
    // answerAlways replies IDOK to every call in this test, not only the first one.
    dialogs_.answerAlways(win::IDOK);
    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbOK}, "English");
    // With "English" the single OK button keeps its English caption.
    EXPECT_EQ(last().buttons, std::vector<std::u16string>{u"OK"});

    ShowVnMessage(kCaption, u"", ui::mtWarning, kAllButtons, "VietNamese");
    const std::vector<std::u16string> vietnamese = {u"Có",      u"Không",   u"Đồng ý", u"Hủy bỏ",
                                                    u"Hủy bỏ",  u"Làm lại", u"Bỏ qua", u"Tất cả",
                                                    u"Lấy hết", u"Bỏ hết",  u"&Help"};
    EXPECT_EQ(last().buttons, vietnamese);
    // Each answer lines up with the button at the same place in kAllButtons. Help is the only
    // button with 0.
    EXPECT_EQ(last().answers, (std::vector<int>{6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0}));

    // "vietnamese" does not match, yet the captions stay Vietnamese because the previous call
    // already switched them.
    ShowVnMessage(kCaption, u"", ui::mtWarning, kAllButtons, "vietnamese");  // case matters
    EXPECT_EQ(last().buttons, vietnamese);
    const auto& texts = module_.elpMsgDialog.ControlTexts;
    // Neither Vietnamese call changed these two control texts; they stay English.
    EXPECT_EQ(texts[ui::kShowAgainSlot], u"Show next time");
    EXPECT_EQ(texts[ui::kCountDownSlot], u"%d seconds left");
}

TEST_F(MymessagesTest, DefaultAndCancelButtonsFollowTheSetAndPersist) {
    dialogs_.answerAlways(win::IDOK);
    // The first call keeps the module's Yes for both; Yes is not shown, so neither is marked.
    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbAbort, ui::mbIgnore}, "VietNamese");
    EXPECT_EQ(last().defaultAnswer, win::kNoButton);
    EXPECT_EQ(last().cancelAnswer, win::kNoButton);

    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbYes, ui::mbNo, ui::mbOK, ui::mbCancel},
                  "VietNamese");
    EXPECT_EQ(last().defaultAnswer, ui::mrYes);  // Yes wins over OK
    EXPECT_EQ(last().cancelAnswer, ui::mrNo);    // No wins over Cancel

    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbOK}, "VietNamese");
    EXPECT_EQ(last().defaultAnswer, ui::mrOk);
    // {OK} has neither No nor Cancel, so the module keeps No from the previous call. No is not
    // shown, so no cancel button is marked.
    EXPECT_EQ(module_.elpMsgDialog.CancelButton, ui::mbNo);
    EXPECT_EQ(last().cancelAnswer, win::kNoButton);

    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbOK, ui::mbCancel}, "VietNamese");
    EXPECT_EQ(last().cancelAnswer, ui::mrCancel);
}

TEST_F(MymessagesTest, ResultIsWhatTheDialogClosedWithAndStaysInLastResult) {
    // LastResult is 0 before any dialog has closed in this program.
    EXPECT_EQ(setup::LastResult, 0);
    // Replies are used one per call in queue order: IDNO for the first call and IDCANCEL for the
    // second.
    dialogs_.answer(win::IDNO).answer(win::IDCANCEL);
    EXPECT_EQ(ShowVnMessage(kCaption, u"", ui::mtConfirmation, {ui::mbYes, ui::mbNo}, "VietNamese"),
              ui::mrNo);
    EXPECT_EQ(setup::LastResult, ui::mrNo);
    EXPECT_EQ(last().flags, win::MB_ICONQUESTION);
    EXPECT_EQ(ShowVnMessage(kCaption, u"", ui::mtError, {ui::mbOK, ui::mbCancel}, "VietNamese"),
              ui::mrCancel);
    EXPECT_EQ(setup::LastResult, ui::mrCancel);
    EXPECT_EQ(last().flags, win::MB_ICONERROR);
}

TEST_F(MymessagesTest, CodeUnitsBeyondTheCodePageArriveAsItsSubstitute) {
    dialogs_.answer(win::IDOK);
    // U+20AC and U+0111 fall outside the code page, and the test expects each to arrive as '?'.
    ShowVnMessage(u"A\u20ACB", u"x\u0111y", ui::mtWarning, {ui::mbOK}, "VietNamese");
    EXPECT_EQ(last().caption, u"A?B");
    EXPECT_EQ(last().text, u"x?y");
}

TEST(MymessagesWithoutModule, ShowingBeforeTheModuleExistsIsRefused) {
    // No TMyMessage exists in this test, and the call is expected to throw rather than show
    // anything.
    EXPECT_THROW(ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbOK}, "VietNamese"),
                 std::logic_error);
}

// The real dialog on the offscreen screen: texts as the user sees them, Enter and
// Escape as the default and cancel buttons, and a picture to look at.
class MymessagesOnScreenTest : public ::testing::Test {
  protected:
    // Declared first, so the application object is created before module_ and destroyed after it.
    ui::Application app_;
    setup::TMyMessage module_;

    static QStringList ButtonTexts(QWidget* dialog) {
        QStringList texts;
        // Collects the captions in the order findChildren returns them; the expected lists below
        // rely on that order.
        for (auto* button : dialog->findChildren<QPushButton*>()) texts << button->text();
        return texts;
    }
    static void SavePicture(QWidget* dialog, const QString& name) {
        // mkpath creates the folder if it is missing. grab() renders the dialog as it is currently
        // drawn.
        QDir().mkpath(TAVILO_PICTURE_DIR);
        const QString path = QStringLiteral(TAVILO_PICTURE_DIR "/%1.png").arg(name);
        EXPECT_TRUE(dialog->grab().toImage().save(path)) << path.toStdString();
    }
};

TEST_F(MymessagesOnScreenTest, EnterPressesYesAndEscapeAnswersNo) {
    QString title, text;
    QStringList buttons;
    // Runs while the modal dialog is open. The captures are by reference, so the values can be
    // checked after ShowVnMessage returns.
    ui_test::OnNextModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        text = dialog->findChild<QLabel*>("lblText")->text();
        buttons = ButtonTexts(dialog);
        SavePicture(dialog, u"vn_message_yes_no_ok_cancel"_s);
        // Return presses the default button, Yes here, so the call returns mrYes.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    const ui::MsgDlgButtons set = {ui::mbYes, ui::mbNo, ui::mbOK, ui::mbCancel};
    EXPECT_EQ(ShowVnMessage(kCaption, kCompletion, ui::mtWarning, set, "VietNamese"), ui::mrYes);
    EXPECT_EQ(title, u"Thông báo"_s);
    EXPECT_EQ(text, u"Bộ phần mềm Tavilo đã đựoc cài đặt trên máy tình của bạn"_s);
    EXPECT_EQ(buttons, (QStringList{u"Có"_s, u"Không"_s, u"Đồng ý"_s, u"Hủy bỏ"_s}));

    // Escape answers with the cancel button, which is No when Yes, No, OK and Cancel are all
    // shown.
    ui_test::OnNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(ShowVnMessage(kCaption, kCompletion, ui::mtWarning, set, "VietNamese"), ui::mrNo);
    EXPECT_EQ(setup::LastResult, ui::mrNo);
}

TEST_F(MymessagesOnScreenTest, OkAloneAfterYesNoHasNoCancelButton) {
    // This first call leaves No set as the module's cancel button for the next call.
    ui_test::OnNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    ShowVnMessage(kCaption, u"", ui::mtWarning, {ui::mbYes, ui::mbNo}, "VietNamese");

    bool stillOpenAfterEscape = false;
    QStringList buttons;
    ui_test::OnNextModal([&](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);  // No is the cancel button, but not shown
        // Escape did nothing, because the cancel button No is not on this dialog.
        stillOpenAfterEscape = dialog->isVisible();
        buttons = ButtonTexts(dialog);
        SavePicture(dialog, u"vn_message_ok"_s);
        // Closes the dialog through the button named IDOK, which gives mrOk.
        dialog->findChild<QPushButton*>("IDOK")->click();
    });
    const std::u16string officeProbe = Carried(  // the Office probe's warning
        "M\xB8y t\xDDnh c\xF1"
        "a b\xB9n c\xB5i \xAE\xC6t b\xE9 Office kh\xABng ph\xEF h\xEEp ho\xC6"
        "c ch\xAD"
        "a c\xB5i \xAE\xC6t b\xE9 Office");
    EXPECT_EQ(ShowVnMessage(kCaption, officeProbe, ui::mtWarning, {ui::mbOK}, "VietNamese"),
              ui::mrOk);
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_EQ(buttons, QStringList{u"Đồng ý"_s});
}

}  // namespace

/*
 * Drives ShowPrompt and ShowDialog through their real modal loop. Each test registers an action
 * with OnNextModal before the blocking call. The action inspects the dialog by object name
 * (lblText, imgIcon and the ID* buttons), stores what it sees in variables captured by reference,
 * and clicks a button to end the loop; the test checks those values after the call returns. One
 * test puts ScriptedDialogs in front to check the request handed to the dialog service. A
 * parameterised suite covers button sets, own captions and what Escape answers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "QtEnvironment.h"
#include "ui/Application.h"
#include "ui/PromptDialog.h"
#include "win/testing/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

namespace {

// Looks a button up by object name and records a non-fatal failure naming it when absent, but
// still returns null; every caller clicks the result at once, so the tests rely on the named
// button existing.
QPushButton* Button(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return button;
}

// Collects captions in this fixed order, not the on-screen order, and skips missing buttons, so
// the comparison ignores layout. For example, MB_YESNOCANCEL gives {"&Yes", "&No", "Cancel"}.
QStringList ButtonCaptions(QWidget* dialog) {
    QStringList captions;
    for (const char* name : {"IDYES", "IDNO", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE"})
        if (auto* button = dialog->findChild<QPushButton*>(name)) captions << button->text();
    return captions;
}

// The action must be registered before ShowPrompt, because ShowPrompt blocks until the dialog
// closes and the polling timer only fires inside its modal loop; shown and title are filled in
// before the call returns.
TEST(PromptDialog, ShowPromptShowsTheRenderedTextModallyAndAnswersOk) {
    ui::Application app;
    QString shown;
    QString title;
    ui_test::OnNextModal([&](QWidget* dialog) {
        shown = dialog->findChild<QLabel*>("lblText")->text();
        title = dialog->windowTitle();
        EXPECT_TRUE(dialog->isModal());
        // No icon flag is given, so the icon label must stay hidden.
        EXPECT_FALSE(dialog->findChild<QLabel*>("imgIcon")->isVisible());
        Button(dialog, "IDOK")->click();
    });
    EXPECT_EQ(
        ui::ShowPrompt(u"Kh&#244;ng t&#7891;n t&#7841;i th&#432; m&#7909;c n&#224;y !", u"Tavilo"),
        win::IDOK);
    // contains rather than equality, so text around the rendered message does not fail the check.
    EXPECT_TRUE(shown.contains(u"Không tồn tại thư mục này !"_s)) << shown.toStdString();
    EXPECT_EQ(title, u"Tavilo"_s);
}

// A title bar shows the whole caption next to the window manager's buttons, and
// a message box asks for no minimise or maximise button.
TEST(PromptDialog, IsWideEnoughForItsWholeCaptionAndHasOnlyACloseBox) {
    // The bold application font stands in for the title font, and 100 pixels are added on top of
    // it; a caption 200 pixels wide therefore needs a dialog at least 300 wide.
    ui::Application app;
    const QString caption = u"Tavilo Desktop 1.2   Version: 8/2004"_s;
    int width = 0;
    Qt::WindowFlags flags;
    ui_test::OnNextModal([&](QWidget* dialog) {
        width = dialog->width();
        flags = dialog->windowFlags();
        Button(dialog, "IDOK")->click();
    });
    ui::ShowPrompt(u"OK", caption.toStdU16String());
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + 100);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

// A window manager that draws a minimise button anyway cannot hide a waiting
// message box: minimised, it comes back.
TEST(PromptDialog, ComesBackWhenMinimised) {
    ui::Application app;
    // Starts true, so the check fails if the action never runs.
    bool minimisedAfterwards = true;
    ui_test::OnNextModal([&](QWidget* dialog) {
        dialog->setWindowState(Qt::WindowMinimized);
        // qWait runs the event loop for 50 ms, which gives the dialog's handling of the state
        // change time to happen before it is read.
        QTest::qWait(50);
        minimisedAfterwards = dialog->isMinimized() || !dialog->isVisible();
        Button(dialog, "IDOK")->click();
    });
    ui::ShowPrompt(u"OK", u"Tavilo");
    EXPECT_FALSE(minimisedAfterwards);
}

TEST(PromptDialog, GoesThroughTheDialogService) {
    ui::Application app;
    win::testing::ScriptedDialogs dialogs;  // after the application: it answers instead
    // The scripted answer is returned without any window, so no OnNextModal is needed here.
    dialogs.answer(win::IDOK);
    // Passing 0 as the last argument shows up as MB_OK in the request, and the empty caption is
    // passed through.
    EXPECT_EQ(ui::ShowPrompt(u"H&#227;y ch&#7885;n", u"", 0), win::IDOK);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const win::DialogRequest& request = dialogs.shown()[0].request;
    EXPECT_EQ(request.kind, "Prompt");
    // The character references reach the service unchanged, with the html flag set rather than
    // decoded text.
    EXPECT_TRUE(request.html);
    EXPECT_EQ(request.text, u"H&#227;y ch&#7885;n");
    EXPECT_EQ(request.flags, win::MB_OK);
}

struct ButtonCase {
    const char* name;
    unsigned flags;
    // Own button captions. An empty list keeps the standard captions, and the last case shows that
    // a count not matching the buttons also falls back to them.
    std::vector<std::u16string> captions;
    QStringList shown;  // captions in answer-name order (Yes, No, OK, Cancel, Abort, Retry, Ignore)
    int escapeAnswer;   // 0: Escape leaves the dialog open
};

// Gives each case its name in GoogleTest output instead of a byte dump of the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxButtons : public ::testing::TestWithParam<ButtonCase> {};

// Escape is pressed first. If the dialog closed, its answer is escapeAnswer; if it stayed open,
// clicking IDNO ends the modal loop, so the answer is IDNO. Every case with escapeAnswer 0 uses
// MB_YESNO and so has a No button.
TEST_P(MessageBoxButtons, FollowTheButtonSetAndAnswerEscapeOnlyWithCancel) {
    const ButtonCase& c = GetParam();
    ui::Application app;
    win::DialogRequest request;
    request.caption = u"Th\u00F4ng b\u00E1o";
    request.text = u"x";
    request.flags = c.flags;
    request.buttons = c.captions;
    QStringList captions;
    bool openAfterEscape = false;
    ui_test::OnNextModal([&](QWidget* dialog) {
        captions = ButtonCaptions(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        if (openAfterEscape) Button(dialog, "IDNO")->click();
    });
    const int answer = win::ShowDialog(request);
    EXPECT_EQ(captions, c.shown);
    EXPECT_EQ(openAfterEscape, c.escapeAnswer == 0);
    EXPECT_EQ(answer, c.escapeAnswer == 0 ? win::IDNO : c.escapeAnswer);
}

// The name generator turns each case's name field into its test name, for example
// Sets/MessageBoxButtons.YesNo/… with the case name as suffix.
INSTANTIATE_TEST_SUITE_P(
    Sets, MessageBoxButtons,
    ::testing::Values(
        ButtonCase{"Ok", win::MB_OK | win::MB_ICONWARNING, {}, {"OK"}, win::IDOK},
        ButtonCase{
            "YesNoCancel", win::MB_YESNOCANCEL, {}, {"&Yes", "&No", "Cancel"}, win::IDCANCEL},
        ButtonCase{"YesNo", win::MB_YESNO, {}, {"&Yes", "&No"}, 0},
        ButtonCase{
            "OwnCaptions", win::MB_YESNO, {u"C\u00F3", u"Kh\u00F4ng"}, {u"Có"_s, u"Không"_s}, 0},
        ButtonCase{"CaptionCountMismatchUsesStandard",
                   win::MB_OKCANCEL,
                   {u"only one"},
                   {"OK", "Cancel"},
                   win::IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PromptDialog, OpensOverItsOwnerAndWithTheAppearanceOfItsKind) {
    ui::Application app;
    ui::Form owner;
    owner.show();
    QFont font("Tahoma");
    font.setPixelSize(12);
    // The font and colour are registered under a kind name; the request below picks them up only
    // through request.kind.
    ui::SetDialogAppearance("NavyPrompt", {font, QColor("navy")});
    win::DialogRequest request;
    request.kind = "NavyPrompt";
    // The owner's handle is what makes the dialog open as a child of owner, which is checked
    // through parentWidget.
    request.owner = owner.handle();
    request.text = u"<b>x</b>";
    request.html = true;
    QWidget* parent = nullptr;
    QColor colour;
    int pixelSize = 0;
    ui_test::OnNextModal([&](QWidget* dialog) {
        parent = dialog->parentWidget();
        auto* text = dialog->findChild<QLabel*>("lblText");
        // The colour is read from the text label's WindowText palette role, and the size as a
        // pixel size, matching how the appearance font was made.
        colour = text->palette().color(QPalette::WindowText);
        pixelSize = text->font().pixelSize();
        Button(dialog, "IDOK")->click();
    });
    EXPECT_EQ(win::ShowDialog(request), win::IDOK);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(colour, QColor("navy"));
    EXPECT_EQ(pixelSize, 12);
}

}  // namespace

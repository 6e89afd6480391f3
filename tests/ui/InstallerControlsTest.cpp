// The controls and behaviours the installer forms take from the GUI layer: the
// check-box tree, the clamping progress bar, dialogs with chosen default and cancel
// buttons, the standard error box of an exception that leaves a handler, and the
// borderless window dragged by its title strip.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <stdexcept>

#include "QtEnvironment.h"
#include "ui/Application.h"
#include "ui/CheckTree.h"
#include "ui/Form.h"
#include "ui/ProgressBar.h"
#include "ui/PromptDialog.h"
#include "ui/WindowDrag.h"
#include "win/Files.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

// The process environment, handed unchanged to the spawned program.
extern char** environ;

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

TEST(CheckTree, ItemsCarryTagsAndReportTicksAndFocus) {
    ui::CheckTree tree;
    tree.resize(160, 132);
    const QString names[] = {u"Kormel"_s, u"Plemsa"_s, u"Perlin"_s, u"Unicode Fonts"_s};
    // Tags are i + 1 (1 to 4), so a reported tag cannot be mistaken for a row index.
    for (int i = 0; i < 4; ++i) tree.addItem(names[i], i + 1);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    std::vector<std::pair<int, bool>> ticks;
    int focusChanges = 0;
    QObject::connect(&tree, &ui::CheckTree::itemChecked, [&](QTreeWidgetItem* item) {
        ticks.emplace_back(ui::CheckTree::tagOf(item), ui::CheckTree::isChecked(item));
    });
    QObject::connect(&tree, &ui::CheckTree::itemFocused, [&] { ++focusChanges; });

    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui::CheckTree::tagOf(tree.topLevelItem(i)), i + 1);
        EXPECT_FALSE(ui::CheckTree::isChecked(tree.topLevelItem(i)));
        // Each row is expected to be exactly 17 pixels high.
        EXPECT_EQ(tree.visualItemRect(tree.topLevelItem(i)).height(), 17);
    }

    QTreeWidgetItem* kormel = tree.topLevelItem(0);
    // Moving the current item twice must give two itemFocused reports, ending on the first item.
    tree.setCurrentItem(tree.topLevelItem(1));
    tree.setCurrentItem(kormel);
    EXPECT_EQ(focusChanges, 2);
    EXPECT_EQ(tree.focusedItem(), kormel);

    QTest::keyClick(&tree, Qt::Key_Space);  // the user ticks the focused item
    tree.setChecked(kormel, true);          // already ticked: nothing to report
    kormel->setText(0, u"Kormel 2"_s);      // not a tick
    tree.setChecked(kormel, false);
    // Only real changes are reported: the Space tick gives (1, true), the repeated tick and the
    // text edit give nothing, and the untick gives (1, false).
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {1, false}};
    EXPECT_EQ(ticks, expected);
}

// setPosition clamps into 0 to maximum: with maximum 3, setting 4 or 5 shows 3 and -1 shows 0.
TEST(ProgressBar, PositionsBeyondTheRangeStopAtItsEnds) {
    ui::ProgressBar bar;
    bar.setMaximum(3);
    EXPECT_EQ(bar.position(), 0);  // a new bar is empty, not reset
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {4, 3}, {5, 3}, {2, 2}, {-1, 0}};
    for (const auto& [set, shown] : cases) {
        bar.setPosition(set);
        EXPECT_EQ(bar.position(), shown) << set;
    }
    bar.setValue(5);  // the Qt name clamps as well
    EXPECT_EQ(bar.value(), 3);
}

// Builds a question box request. defaultAnswer picks the button Enter gives, and cancelAnswer the
// one Escape gives.
win::DialogRequest Question(unsigned buttons, int defaultAnswer, int cancelAnswer) {
    win::DialogRequest request;
    request.caption = u"Th\u00f4ng b\u00e1o";
    request.text = u"Replace existing file C:\\Tavilo\\a.txt?";
    request.flags = buttons | win::MB_ICONQUESTION;
    request.defaultAnswer = defaultAnswer;
    request.cancelAnswer = cancelAnswer;
    return request;
}

// Returns the first push button marked default, or null when none is. Buttons carry object names
// such as "IDYES".
QPushButton* DefaultButton(QWidget* dialog) {
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->isDefault()) return button;
    return nullptr;
}

TEST(Dialogs, EnterAndEscapeGiveTheChosenDefaultAndCancelAnswers) {
    ui::Application app;
    struct Case {
        unsigned buttons;
        int defaultAnswer, cancelAnswer;
        Qt::Key key;
        const char* marked;  // the default button's name, or "" for none
        int answer;
    };
    // kStandardChoice: the message box's own rule; an answer that is not among the
    // buttons marks none.
    const Case cases[] = {
        {win::MB_YESNOCANCEL, win::IDYES, win::IDNO, Qt::Key_Return, "IDYES", win::IDYES},
        {win::MB_YESNOCANCEL, win::IDYES, win::IDNO, Qt::Key_Escape, "IDYES", win::IDNO},
        {win::MB_OKCANCEL, win::kStandardChoice, win::kStandardChoice, Qt::Key_Escape, "IDOK", win::IDCANCEL},
        {win::MB_YESNO, win::IDNO, win::kStandardChoice, Qt::Key_Return, "IDNO", win::IDNO},
        {win::MB_OK, win::IDOK, win::IDNO, Qt::Key_Return, "IDOK", win::IDOK},
    };
    // Each row: Yes/No/Cancel with No as cancel gives No on Escape. OK/Cancel with the standard
    // choice marks OK and gives IDCANCEL on Escape. Yes/No with No as default marks No and returns
    // it on Enter.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marked) + " key " + std::to_string(c.key));
        std::string marked = "?";
        // The hook is registered first, since ShowDialog only returns once the dialog has closed.
        // It records the marked button and then presses the key.
        ui_test::OnNextModal([&](QWidget* dialog) {
            QPushButton* button = DefaultButton(dialog);
            // An empty string records that no button was marked. The initial "?" survives only if
            // the hook never ran, which fails the comparison.
            marked = button ? button->objectName().toStdString() : "";
            QTest::keyClick(dialog, c.key);
        });
        EXPECT_EQ(win::ShowDialog(Question(c.buttons, c.defaultAnswer, c.cancelAnswer)), c.answer);
        EXPECT_EQ(marked, c.marked);
    }
}

// Escape with no cancel button in the set must leave the box open. The hook then clicks OK itself
// so that ShowDialog can return.
TEST(Dialogs, WithoutACancelButtonInTheSetEscapeDoesNothing) {
    ui::Application app;
    bool stillOpen = false;
    ui_test::OnNextModal([&](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpen = dialog->isVisible();
        dialog->findChild<QPushButton*>("IDOK")->click();
    });
    // [mbOK] after a call that made No the cancel button: no button is marked.
    EXPECT_EQ(win::ShowDialog(Question(win::MB_OK, win::IDOK, win::IDNO)), win::IDOK);
    EXPECT_TRUE(stillOpen);
}

TEST(Application, AnExceptionLeavingAHandlerShowsTheStandardErrorBox) {
    ui::Application app;
    app.setTitle(u"Setup");
    // ScriptedDialogs records each request and answers with OK instead of showing a window.
    win::testing::ScriptedDialogs dialogs;
    dialogs.answer(win::IDOK);
    bool after = false;
    // Guarded catches the exception and reports it as an error box. The caption is the application
    // title and the text is the exception message.
    ui::Guarded([&] {
        throw std::runtime_error("Failed to set data for 'ButtonText'");
        after = true;
    });
    // after stays false because the throw ends the handler before the assignment.
    EXPECT_FALSE(after);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const win::DialogRequest& box = dialogs.shown()[0].request;
    EXPECT_EQ(box.kind, "MessageBox");
    EXPECT_EQ(box.caption, u"Setup");
    EXPECT_EQ(box.text, u"Failed to set data for 'ButtonText'");
    EXPECT_EQ(box.flags, win::MB_OK | win::MB_ICONERROR);

    ui::Guarded([] {});  // a handler that ends normally shows nothing
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// Started the way a user starts it (not through the suite's own StartProgram, which
// locks the file for its child): the application object holds the program file.
TEST(Application, AProgramOnADriveHoldsItsOwnFileWhileItRuns) {
    win::testing::ScopedTempDrives drives;
    const fs::path program = drives.host("C:\\Tavilo\\Setup.exe");
    fs::create_directories(program.parent_path());
    fs::copy_file(PROGRAM_HOLDER, program);
    std::string path = program.string(), ready = "C:\\ready", stop = "C:\\stop";
    // Arguments are the program path and the ready and stop marker paths. The trailing nullptr
    // ends argv, as posix_spawn requires.
    char* argv[] = {path.data(), ready.data(), stop.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    // Polls up to 2000 times at 5 ms, about ten seconds, for the child to create its ready marker.
    for (int i = 0; i < 2000 && !win::FileExists("C:\\ready"); ++i) QTest::qWait(5);
    EXPECT_TRUE(win::FileExists("C:\\ready"));
    // While the child runs, deleting its program file must fail with a sharing violation.
    EXPECT_FALSE(win::DeleteFile("C:\\Tavilo\\Setup.exe"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);

    // The stop marker lets the child exit. After waitpid confirms a clean exit, the file is
    // released and can be deleted.
    drives.writeFile("C:\\stop", "");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(win::DeleteFile("C:\\Tavilo\\Setup.exe"));
}

// Delivers a mouse event synchronously, with the global position mapped from the local one. button
// is the button that changed; held is the set pressed after the event.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(WindowDrag, TheLeftButtonDragsABorderlessWindowByItsTitleStrip) {
    ui::Form form;
    form.setBorderlessClientSize(367, 402);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    auto* strip = new QLabel(&form);
    strip->setGeometry(0, 0, 367, 34);
    // Only the strip is made draggable, so drags start from the title area.
    ui::WindowDrag::enable(strip);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();

    SendMouse(strip, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {10, 10});
    SendMouse(strip, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {60, 40});
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {60, 40});
    // Dragging with the right button must not move the window.
    EXPECT_EQ(form.pos(), start);

    SendMouse(strip, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
    SendMouse(strip, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 25});
    // The pointer travels from (10, 10) to (40, 25), so the window moves by the same (30, 15).
    EXPECT_EQ(form.pos(), start + QPoint(30, 15));
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {40, 25});
    // After release, moves no longer drag.
    SendMouse(strip, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {90, 90});
    EXPECT_EQ(form.pos(), start + QPoint(30, 15));  // released: the window stays
}

}  // namespace

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "ui/Application.h"
#include "ui/Form.h"

namespace {

constexpr unsigned kProgress = win::WM_USER + 3;

// A form that records the messages it gets.
class RecordingForm : public ui::Form {
  public:
    struct Message {
        unsigned msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    std::vector<Message> received;

  protected:
    win::LRESULT WndProc(unsigned msg, win::WPARAM wParam, win::LPARAM lParam) override {
        received.push_back({msg, wParam, lParam});
        return static_cast<win::LRESULT>(wParam + 100);
    }
};

TEST(Application, TheFirstFormCreatedIsTheMainForm) {
    ui::Application app;
    auto* first = app.CreateForm<RecordingForm>();
    auto* second = app.CreateForm<RecordingForm>();
    EXPECT_EQ(app.mainForm(), first);
    EXPECT_NE(app.mainForm(), second);
    EXPECT_EQ(ui::Application::instance(), &app);
}

TEST(Application, RunEndsWhenTheMainFormClosesNotBefore) {
    ui::Application app;
    auto* main = app.CreateForm<RecordingForm>();
    auto* other = app.CreateForm<RecordingForm>();
    std::vector<std::string> steps;
    QTimer::singleShot(0, [&] {
        other->show();
        EXPECT_TRUE(main->isVisible());  // Run showed the main form
        main->hide();
        other->close();  // the last visible window: the program still runs
        steps.push_back("other closed");
        QTimer::singleShot(10, [&] {
            steps.push_back("still running");
            main->close();
        });
    });
    app.Run();
    EXPECT_EQ(steps, (std::vector<std::string>{"other closed", "still running"}));
    EXPECT_TRUE(app.terminated());
}

TEST(Application, RunReturnsAtOnceWhenTheMainFormClosedEarlier) {
    ui::Application app;
    auto* main = app.CreateForm<RecordingForm>();
    main->show();
    main->close();
    EXPECT_TRUE(app.terminated());
    EXPECT_EQ(app.Run(), 0);
}

TEST(Form, KeepsItsHandleWhileHiddenAndDropsItWhenDestroyed) {
    ui::Application app;
    win::HWND handle = 0;
    {
        RecordingForm form;  // never shown
        handle = form.handle();
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(win::IsWindow(handle));
        EXPECT_EQ(ui::Form::fromHandle(handle), &form);

        EXPECT_EQ(win::SendMessage(handle, kProgress, 2, 3 + 256 * 7), 102);
        ASSERT_EQ(form.received.size(), 1u);
        EXPECT_EQ(form.received[0].msg, kProgress);
        EXPECT_EQ(form.received[0].lParam, 3 + 256 * 7);

        form.show();
        form.hide();
        EXPECT_EQ(win::SendMessage(handle, kProgress, 5, 0), 105);
    }
    EXPECT_FALSE(win::IsWindow(handle));
    EXPECT_EQ(ui::Form::fromHandle(handle), nullptr);
    EXPECT_EQ(win::SendMessage(handle, kProgress, 5, 0), 0);
}

TEST(Application, ProcessMessagesDeliversPostedMessagesAndQtEvents) {
    ui::Application app;
    RecordingForm form;
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    ASSERT_TRUE(win::PostMessage(form.handle(), win::WM_USER + 6, 4, 1));
    EXPECT_TRUE(form.received.empty());

    ui::Application::ProcessMessages();
    EXPECT_TRUE(timerFired);
    ASSERT_EQ(form.received.size(), 1u);
    EXPECT_EQ(form.received[0].wParam, 4u);
}

TEST(Application, WaitMessageSleepsUntilAnEventArrives) {
    ui::Application app;
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    for (int i = 0; i < 100 && !fired; ++i) win::WaitMessage();
    EXPECT_TRUE(fired);
}

TEST(Application, HandsThePumpBackWhenDestroyed) {
    bool fired = false;
    { ui::Application app; }
    QTimer::singleShot(0, [&] { fired = true; });
    win::ProcessMessages();  // headless again: Qt's queue is left alone
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

// A window shown just before a long step that turns no event loop (the
// progress window before the first document) must already be drawn on the
// screen: under a real window system the mapping and the first expose come
// back asynchronously.
TEST(Form, ShowPaintedIsOnTheScreenWhenItReturns) {
    ui::Application app;
    ui::Form form;
    form.setFixedClientSize(160, 80);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::red);
    form.setPalette(palette);
    form.setAutoFillBackground(true);

    // As in a run: the wizard goes away and the progress window comes.
    ui::Form wizard;
    wizard.setFixedClientSize(300, 200);
    wizard.showPainted();
    wizard.hide();
    form.showPainted();

    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_TRUE(form.windowHandle()->isExposed());
    const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
}

// A window the window system does not put on the screen (shown minimised) is never
// exposed: the wait for it ends at its deadline, however the event loop's timers are
// aligned, and not only when some other event comes along.
TEST(Form, ShowPaintedGivesUpOnAWindowThatIsNeverExposed) {
    ui::Application app;
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "only a real window system leaves a shown window unexposed";
    for (int attempt = 0; attempt < 3; ++attempt) {
        ui::Form form;
        form.setFixedClientSize(160, 80);
        form.setWindowState(Qt::WindowMinimized);
        form.showPainted();
        ASSERT_NE(form.windowHandle(), nullptr);
        EXPECT_FALSE(form.windowHandle()->isExposed()) << attempt;
    }
}

}  // namespace

// The progress window, driven by its messages and buttons.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "app/Process.h"
#include "conversion/VarConst.h"
#include "ui/Application.h"
#include "ui/HtmlText.h"

namespace tavilo {
namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application = std::make_unique<ui::Application>();
        SelectedFiles = {"c:\\NON_UNICODE_BACKUP\\a.doc", "c:\\NON_UNICODE_BACKUP\\b.htm",
                         "c:\\NON_UNICODE_BACKUP\\c.txt", "c:\\NON_UNICODE_BACKUP\\d.xls",
                         "c:\\NON_UNICODE_BACKUP\\e.ppt"};
        FileKind = kFileWord;
        SourceRoot.clear();
        DestinationRoot.clear();
        form = std::make_unique<TfrmProcess>();
        form->show();
    }
    void TearDown() override {
        form.reset();
        application.reset();
        Paused = 0;
    }

    void Send(win::WPARAM w, win::LPARAM l) {
        win::SendMessage(form->handle(), WM_CONVERT_PROGRESS, w, l);
    }
    std::string What() const { return form->lblWhat->plainText().toStdString(); }
    std::string PauseCaption() const {
        return ui::HtmlToPlainText(form->cmdPause->caption()).toStdString();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<TfrmProcess> form;
};

TEST_F(ProcessTest, ShowingStartsFresh) {
    Paused = 1;
    AbortRequested = 1;
    form->cmdPause->setEnabled(false);
    form->cmdExit->setEnabled(true);
    form->ProDocs->setValue(3);
    form->lblFile->setText("old");
    form->hide();
    form->show();

    EXPECT_EQ(form->windowTitle(), "Convert Processing ...");
    EXPECT_EQ(form->ProDocs->maximum(), 5);
    EXPECT_EQ(form->ProDocs->value(), 0);
    EXPECT_EQ(form->ProFile->maximum(), 4);
    EXPECT_EQ(form->ProFile->value(), 0);
    EXPECT_TRUE(form->lblFile->text().isEmpty());
    EXPECT_EQ(What(), "Kết nối ...");
    EXPECT_FALSE(form->cmdExit->isEnabled());
    EXPECT_TRUE(form->cmdPause->isEnabled());
    EXPECT_EQ(PauseCaption(), "Tạm dừng");
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(AbortRequested, 0);
    EXPECT_EQ(form->StageCaptions, StageCaptionsForKind(kFileWord));
}

TEST_F(ProcessTest, NewFileShowsItsPathAndNumber) {
    Send(2, 0);
    EXPECT_EQ(form->lblFile->text().toStdString(), "c:\\NON_UNICODE_BACKUP\\c.txt");
    EXPECT_EQ(form->lblNumber->text(), "3/5");
    EXPECT_EQ(What(), "Bắt đầu ...");
    EXPECT_EQ(form->ProDocs->value(), 2);
}

TEST_F(ProcessTest, StagesUseTheTableOfEachFilesKind) {
    const struct {
        std::uint8_t kind;  // FileKind when the file starts
        win::LPARAM stage;
        const char* shown;
        int bar;
    } cases[] = {
        {kFileWord, 1, "Tiêu đề ...", 1},
        {kFileWord, 3, "Đoạn văn ...", 3},
        {kFileRichText, 2 + 256 * 7, "Đối tượng ... [7]", 2},
        {kFileExcel, 2, "Chuyển đổi...", 2},
        {kFilePowerPoint, 3 + 256 * 12, "Đối tượng... [12]", 3},
        {kFileHtml, 2, "Phân tích ...", 2},
        {kFileText, 4, "Lưu trữ ...", 4},  // plain text keeps the HTML texts in use
    };
    for (const auto& c : cases) {
        FileKind = c.kind;
        Send(1, 0);
        Send(0, c.stage);
        EXPECT_EQ(What(), c.shown) << int(c.kind) << " " << c.stage;
        EXPECT_EQ(form->ProFile->value(), c.bar) << int(c.kind) << " " << c.stage;
    }
}

TEST_F(ProcessTest, StageOutsideOneToFourChangesNothing) {
    Send(0, 2);
    for (win::LPARAM stage : {win::LPARAM{5}, win::LPARAM{256}, win::LPARAM{-1}}) {
        Send(0, stage);
        EXPECT_EQ(What(), "Đối tượng ...") << stage;
        EXPECT_EQ(form->ProFile->value(), 2) << stage;
    }
}

TEST_F(ProcessTest, CompletionFillsBothBarsAndCloses) {
    Send(5, 0);
    EXPECT_EQ(form->ProDocs->value(), 5);
    EXPECT_EQ(form->ProFile->value(), 4);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ProcessTest, PauseHoldsTheSenderUntilContinue) {
    form->cmdPause->click();
    EXPECT_EQ(PauseCaption(), "Tiếp tục");
    EXPECT_TRUE(form->cmdExit->isEnabled());
    EXPECT_EQ(Paused, 1);

    bool continued = false;
    QTimer::singleShot(300, [&] {
        continued = true;
        form->cmdPause->click();
    });
    const double cpuBefore = CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    Send(3, 0);  // the sender waits inside its send
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    EXPECT_TRUE(continued);
    EXPECT_EQ(form->lblNumber->text(), "4/5");
    EXPECT_EQ(PauseCaption(), "Tạm dừng");
    EXPECT_FALSE(form->cmdExit->isEnabled());
    // Waiting sleeps on the event queue instead of spinning.
    EXPECT_GE(wall, 0.25);
    EXPECT_LT(cpu, wall / 2) << "cpu " << cpu << " s in " << wall << " s of pause";
}

TEST_F(ProcessTest, ExitEndsThePauseForTheRestOfTheRun) {
    form->cmdPause->click();
    QTimer::singleShot(50, [&] { form->cmdExit->click(); });
    Send(1, 0);

    EXPECT_EQ(form->lblNumber->text(), "2/5");
    EXPECT_EQ(AbortRequested, 1);
    EXPECT_EQ(Paused, 0);
    EXPECT_FALSE(form->cmdPause->isEnabled());

    // The next run shows Pause again.
    form->hide();
    form->show();
    EXPECT_TRUE(form->cmdPause->isEnabled());
    EXPECT_EQ(AbortRequested, 0);
}

// A window manager offers a close button and Alt+F4 even where the window asks
// for none. Closing while paused must not leave the run waiting with no window:
// it stops the run as Exit does, and the window stays until the run closes it.
TEST_F(ProcessTest, CloseRequestWhilePausedActsAsExit) {
    form->cmdPause->click();
    QTimer::singleShot(50, [&] { form->close(); });
    Send(1, 0);  // returns once the close request ended the pause

    EXPECT_EQ(AbortRequested, 1);
    EXPECT_EQ(Paused, 0);
    EXPECT_FALSE(form->cmdPause->isEnabled());
    EXPECT_TRUE(form->isVisible());

    form->close();  // asked again while the run finishes: still there
    EXPECT_TRUE(form->isVisible());
    form->CloseAfterRun();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ProcessTest, CloseRequestWhileRunningAsksTheRunToStop) {
    form->close();
    EXPECT_EQ(AbortRequested, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->cmdPause->isEnabled());
}

// In a run the engines read from the backup tree and write back where the user
// keeps each file: that place is the one shown.
TEST_F(ProcessTest, NewFileNamesTheUsersFileNotItsBackup) {
    SourceRoot = "c:\\NON_UNICODE_BACKUP\\";
    DestinationRoot = "c:\\";
    SelectedFiles[1] = "c:\\NON_UNICODE_BACKUP\\V\u0103n b\u1ea3n\\b.htm";
    SelectedFiles[2] = "d:\\elsewhere\\c.txt";  // not in the backup tree: shown as it is
    Send(1, 0);
    EXPECT_EQ(form->lblFile->text(), QString::fromUtf8("c:\\V\u0103n b\u1ea3n\\b.htm"));
    Send(2, 0);
    EXPECT_EQ(form->lblFile->text(), QStringLiteral("d:\\elsewhere\\c.txt"));
}

// A file name is text, whatever it looks like: what the label shows (and tells a
// screen reader) is the path itself, never markup made of it.
TEST_F(ProcessTest, ANameThatLooksLikeMarkupIsShownAsItIs) {
    SelectedFiles[0] = "c:\\docs\\<b>bold</b> & <i>x</i>.txt";
    SelectedFiles[1] = "c:\\docs\\<img src=logo.png>.htm";
    for (win::WPARAM i : {0, 1}) {
        Send(i, 0);
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(form->lblFile);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(QAccessible::Name).toStdString(), SelectedFiles[i]);
    }
}

// Text files report no stages: their bar stands full; the next file with
// stages starts its bar from the beginning.
TEST_F(ProcessTest, TextFilesFillTheirBar) {
    FileKind = kFileText;
    Send(2, 0);
    EXPECT_EQ(form->ProFile->value(), form->ProFile->maximum());
    FileKind = kFileHtml;
    Send(3, 0);
    EXPECT_EQ(form->ProFile->value(), 0);
    Send(0, 2);
    EXPECT_EQ(form->ProFile->value(), 2);
}

// Writes a PNG of the window in the middle of a run into the build folder, so that
// a person can look at it.
TEST_F(ProcessTest, WritesAPicture) {
    SelectedFiles[1] = "c:\\NON_UNICODE_BACKUP\\V\u0103n b\u1ea3n\\Trang ch\u1ee7.htm";
    FileKind = kFileHtml;
    Send(1, 0);
    Send(0, 3 + 256 * 12);
    QDir().mkpath(QStringLiteral(TAVILO_PICTURE_DIR));
    const QString path = QStringLiteral(TAVILO_PICTURE_DIR "/progress.png");
    const QPixmap picture = form->grab();
    ASSERT_TRUE(picture.save(path, "PNG"));
    EXPECT_EQ(QImage(path).size(), QSize(368, 134) * picture.devicePixelRatio());
}

}  // namespace
}  // namespace tavilo

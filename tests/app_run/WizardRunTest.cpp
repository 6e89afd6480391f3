// A run started from the real wizard with "Chuyển đổi", through the real
// progress window, with every prompt answered and recorded.
#include <gtest/gtest.h>

#include <QTimer>
#include <memory>
#include <string>

#include "QtEnvironment.h"
#include "RunTestSupport.h"
#include "app/Main.h"
#include "app/Process.h"
#include "conversion/VarConst.h"
#include "ui/Application.h"
#include "ui/ListView.h"
#include "win/Files.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace tavilo {
namespace {

using testing::kConvertedText;
using testing::kTcvn3Text;

class WizardRunTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        application = std::make_unique<ui::Application>();
        dialogs = std::make_unique<win::testing::ScriptedDialogs>();
        dialogs->answerAlways(win::IDOK);
        wizard = application->CreateForm<TfrmMain>();
        frmProcess = application->CreateForm<TfrmProcess>();
        wizard->show();
    }
    void TearDown() override {
        dialogs.reset();
        application.reset();
        frmProcess = nullptr;
        TempDriveTest::TearDown();
    }

    // Page 1 to page 3 with every file of the folder, any extension, TCVN3
    // source.
    void ArriveOnOptions(const QString& folder) {
        wizard->txtSrc->setText(folder);
        wizard->txtExt->setText("");
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->pagAll->currentIndex(), 1);
        wizard->ChkAll->setChecked(true);
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->pagAll->currentIndex(), 2);
        wizard->rbTCVN3->click();
    }

    std::string Process(int row) { return wizard->LVFiles->itemText(row, 4).toStdString(); }
    std::string Name(int row) { return wizard->LVFiles->itemText(row, 1).toStdString(); }

    testing::OfficeProcessTurn turn;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<win::testing::ScriptedDialogs> dialogs;
    TfrmMain* wizard = nullptr;
};

TEST_F(WizardRunTest, ConvertMarksEachRowAndComesBack) {
    writeFile("C:\\Docs\\a.txt", kTcvn3Text);
    writeFile("C:\\Docs\\notes.xyz", "no engine");
    writeFile("C:\\Docs\\Sub\\b.txt", kTcvn3Text);
    writeFile("C:\\Docs\\wide.txt", std::string("\xff\xfe\x41\x00", 4));
    ArriveOnOptions("C:\\Docs");

    wizard->cmdNext->click();  // "Chuyển đổi"

    ASSERT_EQ(wizard->LVFiles->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const std::string name = Name(row);
        EXPECT_EQ(Process(row), name == "a.txt" || name == "b.txt" ? "Converted" : "Error") << name;
    }
    EXPECT_EQ(readFile("C:\\Docs\\a.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\Docs\\Sub\\b.txt"), kConvertedText);
    EXPECT_EQ(readFile("C:\\NON_UNICODE_BACKUP\\Docs\\Sub\\b.txt"), kTcvn3Text);
    EXPECT_EQ(readFile("C:\\Docs\\notes.xyz"), "no engine");
    EXPECT_TRUE(win::FileExists("C:\\Docs\\ZT_Log.log"));

    ASSERT_EQ(dialogs->shown().size(), 1u);
    const std::u16string& summary = dialogs->shown()[0].request.text;
    EXPECT_NE(summary.find(u"<b>2</b> <br>"), std::u16string::npos);  // converted
    EXPECT_EQ(wizard->ErrorCount, 2);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(application->terminated());  // closing the progress window ends nothing
    EXPECT_EQ(wizard->pagAll->currentIndex(), 2);
    EXPECT_FALSE(frmProcess->isVisible());
    EXPECT_TRUE(wizard->chkAgain->isEnabled());
    EXPECT_TRUE(wizard->chkError->isEnabled());
    EXPECT_EQ(wizard->txtLogNow->text().toStdString(), "C:\\Docs\\ZT_Log.log");

    // Back to the list and on again: the options page still names the log's real
    // place, not the backup tree the run left in SourceRoot.
    wizard->cmdBack->click();
    wizard->cmdNext->click();
    ASSERT_EQ(wizard->pagAll->currentIndex(), 2);
    EXPECT_EQ(wizard->txtLogNow->text().toStdString(), "C:\\Docs\\ZT_Log.log");
}

TEST_F(WizardRunTest, PausedRunWaitsForContinue) {
    writeFile("C:\\Docs\\a.txt", kTcvn3Text);
    writeFile("C:\\Docs\\b.txt", kTcvn3Text);
    ArriveOnOptions("C:\\Docs");
    // Pause as soon as the progress window is up; continue a little later.
    std::vector<std::string> statusesWhenContinued;
    bool wizardHiddenWhilePaused = false;
    QTimer::singleShot(0, [&] { frmProcess->cmdPause->click(); });
    QTimer::singleShot(200, [&] {
        statusesWhenContinued = FileStatuses;
        wizardHiddenWhilePaused = !wizard->isVisible() && frmProcess->isVisible();
        frmProcess->cmdPause->click();
    });

    wizard->cmdNext->click();

    EXPECT_EQ(statusesWhenContinued, (std::vector<std::string>{"None", "None"}));
    EXPECT_TRUE(wizardHiddenWhilePaused);
    EXPECT_EQ(Process(0), "Converted");
    EXPECT_EQ(Process(1), "Converted");
}

// The user pauses, then closes the progress window (its close button or
// Alt+F4): the run stops before the next file and ends as every run does, with
// the files it did not reach back in place, a log and a summary.
TEST_F(WizardRunTest, ClosingThePausedProgressWindowEndsTheRunNormally) {
    writeFile("C:\\Docs\\a.txt", kTcvn3Text);
    writeFile("C:\\Docs\\b.txt", kTcvn3Text);
    ArriveOnOptions("C:\\Docs");
    bool visibleAfterClose = false;
    QTimer::singleShot(0, [&] { frmProcess->cmdPause->click(); });
    QTimer::singleShot(100, [&] {
        frmProcess->close();
        visibleAfterClose = frmProcess->isVisible();
    });

    wizard->cmdNext->click();  // returns: nothing waits for ever

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(frmProcess->isVisible());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(readFile("C:\\Docs\\a.txt"), kTcvn3Text);
    EXPECT_EQ(readFile("C:\\Docs\\b.txt"), kTcvn3Text);
    EXPECT_FALSE(win::FileExists("C:\\NON_UNICODE_BACKUP\\Docs\\a.txt"));
    EXPECT_EQ(Process(0), "None");
    EXPECT_EQ(Process(1), "None");
    EXPECT_EQ(readFile("C:\\Docs\\ZT_Log.log").substr(0, 6), "Source");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_NE(dialogs->shown()[0].request.text.find(u"<b>2</b>"), std::u16string::npos);

    // The next run starts afresh and converts both.
    wizard->cmdNext->click();
    EXPECT_EQ(Process(0), "Converted");
    EXPECT_EQ(Process(1), "Converted");
    EXPECT_EQ(readFile("C:\\Docs\\b.txt"), kConvertedText);
}

}  // namespace
}  // namespace tavilo

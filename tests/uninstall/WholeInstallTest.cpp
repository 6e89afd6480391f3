// The remover after a whole Setup installation on a temporary drive, with the
// stand-in Office applications: Setup's wizard installs every component with its
// shortcuts and Office registrations, then the installed remover takes them away
// again. Another program of the suite looks at the Office state afterwards.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <chrono>
#include <memory>
#include <thread>

#include "../InstallerOffice.h"
#include "../WaitFor.h"
#include "setup/BrowserButton.h"
#include "setup/Mymessages.h"
#include "setup/wizard/UMain.h"
#include "ui/Application.h"
#include "ui/CheckTree.h"
#include "uninstall/UMain.h"
#include "win/Files.h"
#include "win/Processes.h"
#include "win/Registry.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

using namespace std::chrono_literals;

namespace {

using tavilo_test::WaitFor;

using installer_test::MenuAsBuilt;
using installer_test::MenuWithSuite;
using installer_test::Probe;
using office::state::OfficeApp;

constexpr char kVanteo[] = "C:\\Documents and Settings\\User\\Start Menu\\Programs\\Vanteo";
constexpr char kDesktop[] = "C:\\Documents and Settings\\User\\Desktop";
constexpr char kRemover[] = "C:\\Tavilo\\UnInstall.exe";

class WholeInstallTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        application = std::make_unique<ui::Application>();
        dialogs = std::make_unique<win::testing::ScriptedDialogs>();
        office = std::make_unique<installer_test::StandInOffice>();
        myMessage = std::make_unique<setup::TMyMessage>();
    }
    void TearDown() override {
        remover.reset();
        myMessage.reset();
        EXPECT_EQ(office->running(), 0) << "an Office instance was left running";
        office.reset();
        dialogs.reset();
        application.reset();
        win::SetModuleFileNameForTesting("");
        TempDriveTest::TearDown();
    }

    // Setup's wizard as a person goes through it: every component, desktop shortcuts.
    void InstallEverything() {
        setup::TfrmInstall wizard;
        wizard.show();
        wizard.btNext->click();
        wizard.btNext->click();
        for (int row = 0; row < wizard.TreeProducs->topLevelItemCount(); ++row)
            wizard.TreeProducs->setChecked(wizard.TreeProducs->topLevelItem(row), true);
        wizard.chkShortCutToDesktop->setChecked(true);
        dialogs->answer(win::IDOK);
        wizard.btNext->click();
        ASSERT_FALSE(wizard.installing());
        ASSERT_TRUE(win::FileExists(kRemover));
    }

    // The installed remover, started from the install folder.
    void StartRemover() {
        win::SetModuleFileNameForTesting(kRemover);
        remover = std::make_unique<uninstall::TForm1>();
        remover->show();
    }
    std::u16string Press(std::initializer_list<QCheckBox*> boxes) {
        for (QCheckBox* box : boxes) box->click();
        const std::size_t before = dialogs->shown().size();
        dialogs->answer(win::IDOK);
        remover->ElGraphicButton1->click();
        return dialogs->shown().size() > before ? dialogs->shown().back().request.text : u"";
    }
    bool Exists(const std::string& path) {
        return win::FileExists(path) || win::DirectoryExists(path);
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<win::testing::ScriptedDialogs> dialogs;
    std::unique_ptr<installer_test::StandInOffice> office;
    std::unique_ptr<setup::TMyMessage> myMessage;
    std::unique_ptr<uninstall::TForm1> remover;
};

TEST_F(WholeInstallTest, EveryBoxTickedRemovesWhatSetupInstalledAndKeepsWhatItShares) {
    InstallEverything();
    const std::string wordTemplate = installer_test::StartupAddIn(OfficeApp::Word);
    const std::string excelAddIn = installer_test::StartupAddIn(OfficeApp::Excel);
    ASSERT_TRUE(win::FileExists(wordTemplate));
    ASSERT_TRUE(win::FileExists(excelAddIn));
    // What Setup registered, as another program sees it.
    ASSERT_EQ(Probe("word"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Word));
    ASSERT_EQ(Probe("excel"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel));
    ASSERT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=1 loaded=1\n");
    std::vector<win::SearchRec> fonts = win::FindAll("C:\\WINDOWS\\Fonts\\*.ttf", 255);
    ASSERT_FALSE(fonts.empty());
    installer_test::AddUserControl(OfficeApp::Excel, u"My button");

    StartRemover();
    EXPECT_EQ(Press({remover->ElCheckBox1, remover->ElCheckBox2, remover->ElCheckBox3}),
              u"Remove all component complete !");

    for (const std::string& gone : std::vector<std::string>{
             "C:\\Tavilo\\Kormel", "C:\\Tavilo\\Tavilo", "C:\\Tavilo\\Perlin", "C:\\Tavilo\\Font",
             "C:\\WINDOWS\\Brenlo.dll", "C:\\WINDOWS\\Quismo.dll", "C:\\WINDOWS\\Taddle.dll",
             std::string(kVanteo), std::string(kDesktop) + "\\Plemsa.lnk",
             std::string(kDesktop) + "\\Marvo.lnk", wordTemplate, excelAddIn})
        EXPECT_FALSE(Exists(gone)) << gone;
    // The fonts, the shared programs and the browser key stay, and so does the folder.
    EXPECT_EQ(win::FindAll("C:\\WINDOWS\\Fonts\\*.ttf", 255).size(), fonts.size());
    for (const char* kept : {"C:\\WINDOWS\\Dulmar.dll", "C:\\WINDOWS\\Sarnic.exe", "C:\\Tavilo"})
        EXPECT_TRUE(Exists(kept)) << kept;
    win::TRegistry registry(win::KEY_READ);
    registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(registry.KeyExists(setup::kBrowserButtonKey));

    // Another program sees no suite bar and the menu bars as built.
    EXPECT_EQ(Probe("word"), MenuAsBuilt(OfficeApp::Word));
    EXPECT_EQ(Probe("excel"), MenuAsBuilt(OfficeApp::Excel));
    // The installed remover is not running here: its batch deletes it at once.
    EXPECT_TRUE(WaitFor([] { return !win::FileExists(kRemover); }, 5s));
    EXPECT_TRUE(WaitFor([] { return !win::FileExists("C:\\Tavilo\\$$$$$$$$.BAT"); }, 5s));

    remover->close();  // quits the PowerPoint the remover started, and nothing else
    EXPECT_EQ(office->running(), 0);
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=0 loaded=0\n");
}

TEST_F(WholeInstallTest, OneOrTwoTickedKeepTheRemoverAndItsShortcut) {
    InstallEverything();
    StartRemover();
    EXPECT_EQ(Press({remover->ElCheckBox2, remover->ElCheckBox3}),
              u"Remove all component complete !");
    EXPECT_FALSE(Exists("C:\\Tavilo\\Tavilo"));
    EXPECT_FALSE(Exists("C:\\Tavilo\\Perlin"));
    EXPECT_TRUE(Exists("C:\\Tavilo\\Kormel"));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_TRUE(Exists(std::string(kVanteo) + "\\UnInstall.lnk"));
    EXPECT_FALSE(remover->batchStarted());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(win::FileExists(kRemover));
    remover->close();
}

}  // namespace

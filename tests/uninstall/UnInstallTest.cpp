// The remover on a temporary drive holding a whole install laid out as Setup leaves
// it, with small Office applications that hold the suite's registrations: what each
// choice removes and keeps, the refusal outside the install folder, the diary's
// data, the messages, the Office instances, and the self-deleting batch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "../InstallerOffice.h"
#include "../WaitFor.h"
#include "ole/automation/Automation.h"
#include "setup/BrowserButton.h"
#include "setup/OfficeAddIns.h"
#include "uninstall/UMain.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/Processes.h"
#include "win/Registry.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using tavilo_test::WaitFor;

using installer_test::MenuAsBuilt;
using installer_test::MenuWithSuite;
using installer_test::Probe;
using office::state::OfficeApp;

constexpr char kDesktop[] = "C:\\Documents and Settings\\User\\Desktop";
constexpr char kStartMenu[] = "C:\\Documents and Settings\\User\\Start Menu";
constexpr char kVanteo[] = "C:\\Documents and Settings\\User\\Start Menu\\Programs\\Vanteo";
constexpr char kRemover[] = "C:\\Tavilo\\UnInstall.exe";
constexpr char kBatch[] = "C:\\Tavilo\\$$$$$$$$.BAT";

// The batch interpreters that run on this test's drive.
std::vector<int> InterpretersOnOurDrive() {
    const std::string ours = std::string("TAVILO_DRIVES=") + std::getenv("TAVILO_DRIVES");
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) != fs::path(WINCMD_PROGRAM)) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0'))
            if (variable == ours) found.push_back(std::stoi(name));
    }
    return found;
}

class UnInstallTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        ::setenv("TAVILO_WINCMD_MAX_JUMPS", "100", 1);  // a batch never outlives the test by much
        win::MachineProfile machine = win::DefaultMachineProfile();
        machine.desktop = kDesktop;
        machine.startMenu = kStartMenu;
        ASSERT_TRUE(win::ApplyMachineProfile(machine));
        office = std::make_unique<installer_test::StandInOffice>();
        kWordTemplate = installer_test::StartupAddIn(OfficeApp::Word);
        kExcelAddIn = installer_test::StartupAddIn(OfficeApp::Excel);
        LayOutInstall("C:\\Tavilo\\");
        win::SetModuleFileNameForTesting(kRemover);
        form = std::make_unique<uninstall::TForm1>();
    }
    void TearDown() override {
        form.reset();
        EXPECT_EQ(office->running(), 0) << "an Office instance was left running";
        office.reset();
        // A batch that started deletes what it finds and ends.
        EXPECT_TRUE(WaitFor([] { return InterpretersOnOurDrive().empty(); }, 5s));
        win::SetModuleFileNameForTesting("");
        ::unsetenv("TAVILO_WINCMD_MAX_JUMPS");
        TempDriveTest::TearDown();
    }

    // What Setup leaves: the component folders under dir, the remover, the shortcuts,
    // the payloads and fonts in the Windows folder, the browser key, and the Office
    // registrations made as Setup makes them (with the suite's bar in Excel once a
    // user has started it).
    void LayOutInstall(const std::string& dir) {
        for (const office::state::NamedAddIn& addIn : office::state::SuiteAddInFiles())
            writeFile(dir + "Kormel\\" + addIn.fileName,
                      office::state::BuildAddInFile(addIn.content));
        writeFile(dir + "Tavilo\\Tavilo.exe", "converter");
        writeFile(dir + "Perlin\\Marvo.exe", "diary");
        writeFile(dir + "Perlin\\Data.edb", "entries");
        const auto installed = win::GetFileTimes(dir + "Perlin\\Marvo.exe");
        ASSERT_TRUE(installed);
        ASSERT_TRUE(win::SetFileLastWriteTime(dir + "Perlin\\Data.edb", installed->lastWrite));
        writeFile(dir + "Font\\DejaVuSans.ttf", "font already in the fonts folder");
        writeFile(dir + "UnInstall.exe", "remover");
        for (const char* payload :
             {"Brenlo.dll", "Quismo.dll", "Taddle.dll", "Dulmar.dll", "Sarnic.exe"})
            writeFile(std::string("C:\\WINDOWS\\") + payload, payload);
        writeFile("C:\\WINDOWS\\Fonts\\DejaVuSans.ttf", "font");
        writeFile(std::string(kDesktop) + "\\Plemsa.lnk", "link");
        for (const char* link : {"Plemsa.lnk", "Marvo.lnk", "UnInstall.lnk"})
            writeFile(std::string(kVanteo) + "\\" + link, "link");
        setup::InstallExplorer(true);
        setup::InstallWord(true, dir);
        setup::InstallExcel(true, dir);
        setup::InstallPoint(true, dir);
        ASSERT_EQ(Probe("excel"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel));
    }

    void Tick(std::initializer_list<int> components) {
        for (int component : components)
            std::array<QCheckBox*, 4>{nullptr, form->ElCheckBox1, form->ElCheckBox2,
                                      form->ElCheckBox3}[component]
                ->click();
    }
    // Presses "Đồng ý" and answers the message; its text.
    std::u16string Press() {
        const std::size_t before = dialogs.shown().size();
        dialogs.answer(win::IDOK);
        form->ElGraphicButton1->click();
        EXPECT_EQ(dialogs.shown().size(), before + 1);
        return dialogs.shown().size() > before ? dialogs.shown().back().request.text : u"";
    }
    bool BrowserKeyExists() {
        win::TRegistry registry(win::KEY_READ);
        registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
        return registry.KeyExists(setup::kBrowserButtonKey);
    }

    std::unique_ptr<installer_test::StandInOffice> office;
    std::string kWordTemplate;
    std::string kExcelAddIn;
    std::unique_ptr<uninstall::TForm1> form;
    win::testing::ScriptedDialogs dialogs;
};

TEST_F(UnInstallTest, EveryBoxTickedRemovesTheSuiteAndKeepsWhatOthersShare) {
    installer_test::AddUserControl(OfficeApp::Word, u"My button");  // a user's change
    Tick({1, 2, 3});
    QDir().mkpath(TAVILO_PICTURE_DIR);
    EXPECT_TRUE(form->grab().save(TAVILO_PICTURE_DIR "/UnInstall.png"));
    EXPECT_EQ(Press(), u"Remove all component complete !");

    for (const char* gone : {"C:\\Tavilo\\Kormel", "C:\\Tavilo\\Tavilo", "C:\\Tavilo\\Perlin",
                             "C:\\Tavilo\\Font", kVanteo})
        EXPECT_FALSE(win::DirectoryExists(gone)) << gone;
    for (const std::string& gone :
         {std::string("C:\\WINDOWS\\Brenlo.dll"), std::string("C:\\WINDOWS\\Quismo.dll"),
          std::string("C:\\WINDOWS\\Taddle.dll"), kWordTemplate, kExcelAddIn})
        EXPECT_FALSE(win::FileExists(gone)) << gone;
    EXPECT_FALSE(win::FileExists(std::string(kDesktop) + "\\Plemsa.lnk"));
    for (const char* kept : {"C:\\WINDOWS\\Dulmar.dll", "C:\\WINDOWS\\Sarnic.exe",
                             "C:\\WINDOWS\\Fonts\\DejaVuSans.ttf"})
        EXPECT_TRUE(win::FileExists(kept)) << kept;
    EXPECT_TRUE(win::DirectoryExists("C:\\Tavilo"));
    EXPECT_TRUE(BrowserKeyExists());
    // Another program sees no suite bar, the menu bars as built (the user's change
    // gone with the reset) and PowerPoint's add-in unloaded.
    EXPECT_EQ(Probe("word"), MenuAsBuilt(OfficeApp::Word));
    EXPECT_EQ(Probe("excel"), MenuAsBuilt(OfficeApp::Excel));

    // The remover goes with its batch once nothing holds it; closing quits PowerPoint.
    EXPECT_TRUE(form->batchStarted());
    EXPECT_TRUE(WaitFor([] { return !win::FileExists(kRemover) && !win::FileExists(kBatch); }, 5s));
    EXPECT_EQ(office->running(), 1);
    form->close();
    EXPECT_EQ(office->running(), 0);
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=0 loaded=0\n");
}

TEST_F(UnInstallTest, NothingTickedRemovesOnlyTheLeftOverFonts) {
    ole::Journal().Start();
    EXPECT_EQ(Press(), u"Remove all component complete !");
    EXPECT_TRUE(ole::Journal().Entries().empty());  // Office is not started
    ole::Journal().Stop();
    EXPECT_FALSE(win::DirectoryExists("C:\\Tavilo\\Font"));
    for (const char* kept : {"C:\\Tavilo\\Kormel", "C:\\Tavilo\\Tavilo", "C:\\Tavilo\\Perlin"})
        EXPECT_TRUE(win::DirectoryExists(kept)) << kept;
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_TRUE(win::FileExists(std::string(kDesktop) + "\\Plemsa.lnk"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
    EXPECT_FALSE(form->batchStarted());
    EXPECT_TRUE(win::FileExists(kRemover));
}

TEST_F(UnInstallTest, OneOrTwoTickedKeepTheRemoverItsShortcutAndTheLibraries) {
    for (std::initializer_list<int> ticked : {std::initializer_list<int>{2}, {3}}) {
        Tick(ticked);
        EXPECT_EQ(Press(), u"Remove all component complete !");
        Tick(ticked);  // untick for the next round
    }
    EXPECT_FALSE(win::DirectoryExists("C:\\Tavilo\\Tavilo"));
    EXPECT_FALSE(win::DirectoryExists("C:\\Tavilo\\Perlin"));
    EXPECT_FALSE(win::FileExists(std::string(kVanteo) + "\\Marvo.lnk"));
    EXPECT_TRUE(win::DirectoryExists("C:\\Tavilo\\Kormel"));
    EXPECT_TRUE(win::FileExists(kRemover));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
    EXPECT_FALSE(win::FileExists(kBatch));
    EXPECT_FALSE(form->batchStarted());
    // Without "Kormel" the add-in libraries and registrations stay; Office never starts.
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_TRUE(win::FileExists(kWordTemplate));
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=1 loaded=1\n");

    // The last component removed in a later run: now everything is gone.
    Tick({1});
    EXPECT_EQ(Press(), u"Remove all component complete !");
    EXPECT_TRUE(form->batchStarted());
    EXPECT_FALSE(win::DirectoryExists(kVanteo));
    ASSERT_TRUE(WaitFor([] { return !win::FileExists(kBatch); }, 5s));
    // Pressing again starts no second batch.
    Press();
    EXPECT_FALSE(win::FileExists(kBatch));
    form->close();
}

// The window system shows a restored window again; the boxes ticked before it was
// minimised still decide what is removed.
TEST_F(UnInstallTest, TicksMadeBeforeMinimisingStillCount) {
    form->show();
    Tick({1, 2, 3});
    form->setWindowState(Qt::WindowMinimized);
    form->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(Press(), u"Remove all component complete !");
    for (const char* gone : {"C:\\Tavilo\\Kormel", "C:\\Tavilo\\Tavilo", "C:\\Tavilo\\Perlin"})
        EXPECT_FALSE(win::DirectoryExists(gone)) << gone;
    form->close();
}

// A second remover started at the same time deletes the files this one listed just
// before this one gets to them: a file that is gone is no failure, one that stays is.
TEST_F(UnInstallTest, FilesASecondRemoverTookFirstAreNoFailures) {
    class SecondRemover : public QObject {
      public:
        explicit SecondRemover(QLabel* shown) : shown_(shown) { shown->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == shown_ && event->type() == QEvent::Paint)
                (void)win::DeleteFile(shown_->text().toStdString());
            return false;
        }

      private:
        QLabel* shown_;
    };
    form->show();
    ASSERT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return form->windowHandle() && form->windowHandle()->isExposed();
        },
        5s));  // painted as it shows each name
    const SecondRemover second(form->lblFile);
    const win::DenyAllLock held("C:\\Tavilo\\Perlin\\Marvo.exe");  // the diary runs
    ASSERT_TRUE(held.held());
    Tick({1, 2, 3});
    EXPECT_EQ(Press(),
              u"Remove not complete:\n"
              u"- C:\\Tavilo\\Perlin\\Marvo.exe was not deleted\n"
              u"- C:\\Tavilo\\Perlin was kept: it still holds other files");
    for (const char* gone : {"C:\\Tavilo\\Kormel", "C:\\Tavilo\\Tavilo"})
        EXPECT_FALSE(win::DirectoryExists(gone)) << gone;
    form->close();
}

TEST_F(UnInstallTest, StartedOutsideTheInstallFolderItRefusesAndDeletesNothing) {
    LayOutInstall("C:\\Copy\\");
    win::SetModuleFileNameForTesting("C:\\Copy\\UnInstall.exe");
    Tick({1, 2, 3});
    const std::u16string text = Press();
    EXPECT_NE(text.find(u"C:\\Tavilo\\"), std::u16string::npos);
    EXPECT_NE(text.find(u"C:\\Copy\\"), std::u16string::npos);
    for (const char* dir : {"C:\\Copy\\", "C:\\Tavilo\\"})
        for (const char* component : {"Kormel", "Tavilo", "Perlin", "Font"})
            EXPECT_TRUE(win::DirectoryExists(std::string(dir) + component)) << dir << component;
    EXPECT_TRUE(win::FileExists("C:\\Copy\\UnInstall.exe"));
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
    EXPECT_TRUE(win::FileExists(kWordTemplate));
    EXPECT_EQ(Probe("word"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Word));
    EXPECT_FALSE(form->batchStarted());
    EXPECT_EQ(office->running(), 0);
}

TEST_F(UnInstallTest, TheDiarysDataStaysWhenWrittenAfterInstallation) {
    const auto installed = win::GetFileTimes("C:\\Tavilo\\Perlin\\Marvo.exe");
    ASSERT_TRUE(installed);
    ASSERT_TRUE(win::SetFileLastWriteTime("C:\\Tavilo\\Perlin\\Data.edb",
                                          installed->lastWrite + 10'000'000));  // a second later
    Tick({1, 2, 3});
    EXPECT_EQ(Press(),
              u"Remove not complete:\n"
              u"- C:\\Tavilo\\Perlin\\Data.edb was kept: it holds the diary's entries\n"
              u"- C:\\Tavilo\\Perlin was kept: it still holds other files");
    EXPECT_EQ(readFile("C:\\Tavilo\\Perlin\\Data.edb"), "entries");
    EXPECT_FALSE(win::FileExists("C:\\Tavilo\\Perlin\\Marvo.exe"));
    // A component is left, so the remover and its shortcut stay.
    EXPECT_FALSE(form->batchStarted());
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\UnInstall.lnk"));
    form->close();
}

TEST_F(UnInstallTest, FailuresAreNamedAndEmptyShellFoldersLookNowhere) {
    win::MachineProfile machine = win::DefaultMachineProfile();
    machine.desktop.clear();
    machine.startMenu = kStartMenu;
    ASSERT_TRUE(win::ApplyMachineProfile(machine));
    writeFile("C:\\Plemsa.lnk", "the user's own link at the root");
    writeFile("C:\\Tavilo\\Tavilo\\notes.doc", "the user's own document");
    const win::DenyAllLock held(kExcelAddIn);
    ASSERT_TRUE(held.held());
    Tick({1, 2});
    EXPECT_EQ(Press(),
              u"Remove not complete:\n"
              u"- C:\\Tavilo\\Tavilo was kept: it still holds other files\n"
              u"- Excel: " +
                  win::Utf8ToWide(kExcelAddIn) + u" was not deleted");
    EXPECT_EQ(readFile("C:\\Plemsa.lnk"), "the user's own link at the root");
    EXPECT_EQ(readFile("C:\\Tavilo\\Tavilo\\notes.doc"), "the user's own document");
    EXPECT_FALSE(win::FileExists(std::string(kVanteo) + "\\Plemsa.lnk"));
    form->close();
}

// A user registry that cannot be read (a damaged NTUSER.DAT) hides where the links
// lie and what Office registered: the removal names what it could not undo instead
// of claiming success, and the hive is left as it was.
TEST_F(UnInstallTest, AnUnreadableUserRegistryIsNamedInsteadOfSuccess) {
    const std::string hive = win::RegistryHiveFile(win::HKEY_CURRENT_USER);
    const std::string intact = readFile(hive);
    writeFile(hive, intact.substr(0, intact.size() / 2));
    Tick({1, 2, 3});
    const std::string text = win::WideToUtf8(Press());
    EXPECT_EQ(text.rfind("Remove not complete:\n", 0), 0u) << text;
    for (const char* line :
         {"- Plemsa.lnk was not looked for: the shell folders cannot be read from the registry",
          "- Marvo.lnk was not looked for: the shell folders cannot be read from the registry",
          "- Excel: The startup folder cannot be read from the registry.",
          "- Word: The startup folder cannot be read from the registry.",
          "- PowerPoint: the add-in \"Morrick\" was not unloaded: The add-in list cannot be "
          "read from the registry."})
        EXPECT_NE(text.find(line), std::string::npos) << line << " not in " << text;
    form->close();

    EXPECT_EQ(readFile(hive).size(), intact.size() / 2);  // not replaced by an empty one
    writeFile(hive, intact);
    EXPECT_TRUE(win::FileExists(std::string(kVanteo) + "\\Plemsa.lnk"));
    EXPECT_TRUE(win::FileExists(kWordTemplate));
    // Still set to load; its file went with the "Kormel" folder.
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=1 loaded=0\n");
}

// Without the right to write the user's registry (a read-only NTUSER.DAT) Word and
// Excel cannot keep the reset menu bar and the deleted suite bar when they quit.
TEST_F(UnInstallTest, BarsThatCannotBeKeptAreNamedInsteadOfSuccess) {
    const std::string hive = win::RegistryHiveFile(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_READONLY));
    Tick({1});
    const std::string text = win::WideToUtf8(Press());
    form->close();
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(text.rfind("Remove not complete:\n", 0), 0u) << text;
    for (const char* application : {"Excel", "Word"})
        EXPECT_NE(text.find("\n- " + std::string(application) +
                            ": The changes to the command bars could not be saved to the "
                            "registry."),
                  std::string::npos)
            << application << " not named in " << text;
    EXPECT_FALSE(win::FileExists(kWordTemplate));
    EXPECT_EQ(Probe("excel"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel));
}

TEST_F(UnInstallTest, TheBatchWaitsForTheProgramFileAndThenDeletesItAndItself) {
    std::optional<win::DenyWriteLock> running(std::in_place, kRemover);  // as while it runs
    ASSERT_TRUE(running->held());
    Tick({1, 2, 3});
    EXPECT_EQ(Press(), u"Remove all component complete !");
    EXPECT_EQ(readFile(kBatch),
              ":try\r\n"
              "del \"C:\\Tavilo\\UnInstall.exe\"\r\n"
              "if exist \"C:\\Tavilo\\UnInstall.exe\" goto try\r\n"
              "del \"C:\\Tavilo\\$$$$$$$$.BAT\"\r\n");
    ASSERT_TRUE(WaitFor([] { return !InterpretersOnOurDrive().empty(); }, 5s));
    std::this_thread::sleep_for(700ms);  // a few passes of the loop
    EXPECT_TRUE(win::FileExists(kRemover));
    EXPECT_TRUE(win::FileExists(kBatch));

    running.reset();  // the program ended
    EXPECT_TRUE(WaitFor([] { return !win::FileExists(kRemover) && !win::FileExists(kBatch); }, 2s));
    EXPECT_TRUE(WaitFor([] { return InterpretersOnOurDrive().empty(); }, 2s));
    form->close();
}

}  // namespace

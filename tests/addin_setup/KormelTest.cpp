// Kormel's form on a temporary drive with small Office applications: what Install
// and UnInstall write, register and remove, the running check, the messages, and
// the form itself (labels, close glyph, dragging the title strip).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <fstream>
#include <sstream>

#include "../InstallerOffice.h"
#include "addin_setup/Main.h"
#include "ole/automation/Automation.h"
#include "ole/automation/SharedRunningObjects.h"
#include "setup/BrowserButton.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/Registry.h"
#include "win/testing/ScriptedDialogs.h"
#include "win/testing/TempDrive.h"

namespace {

using installer_test::MenuAsBuilt;
using installer_test::MenuWithSuite;
using installer_test::Probe;
using office::state::OfficeApp;

// Reads the whole payload through the stream buffer; a missing or empty file fails the test but
// still returns an empty string, so the test goes on.
std::string PayloadBytes(const std::string& name) {
    std::ifstream in(std::string(KORMEL_PAYLOAD_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

// Where each of the eight payloads goes.
const std::vector<std::pair<std::string, std::string>>& Placed() {
    // The Word template and the Excel workbook are also copied to the startup folders, which the
    // tests check separately through kWordTemplate and kExcelAddIn.
    static const std::vector<std::pair<std::string, std::string>> placed = {
        {"C:\\Kormel\\Fellan.dot", "Fellan.dot"},   {"C:\\Kormel\\Grisbe.xla", "Grisbe.xla"},
        {"C:\\Kormel\\Morrick.ppa", "Morrick.ppa"}, {"C:\\WINDOWS\\Sarnic.exe", "Sarnic.exe"},
        {"C:\\WINDOWS\\Brenlo.dll", "Brenlo.dll"},  {"C:\\WINDOWS\\Quismo.dll", "Quismo.dll"},
        {"C:\\WINDOWS\\Taddle.dll", "Taddle.dll"},  {"C:\\WINDOWS\\Dulmar.dll", "Dulmar.dll"},
    };
    return placed;
}

class KormelTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        office = std::make_unique<installer_test::StandInOffice>();
        kWordTemplate = installer_test::StartupAddIn(OfficeApp::Word);
        kExcelAddIn = installer_test::StartupAddIn(OfficeApp::Excel);
        form = std::make_unique<kormel::TfrmInstall>();
    }
    void TearDown() override {
        form.reset();
        EXPECT_EQ(office->running(), 0) << "an Office instance was left running";
        office.reset();
        TempDriveTest::TearDown();
    }

    // The browser button's values in the order they are stored; empty without the key.
    std::vector<std::pair<std::string, std::string>> BrowserKey() {
        // The key is opened read-only under HKEY_LOCAL_MACHINE; if it cannot be opened, the result
        // is empty, which the tests read as no button registered.
        win::TRegistry registry(win::KEY_READ);
        registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
        std::vector<std::pair<std::string, std::string>> values;
        if (!registry.OpenKeyReadOnly(setup::kBrowserButtonKey)) return values;
        std::vector<std::string> names;
        registry.GetValueNames(names);
        for (const std::string& name : names) values.emplace_back(name, registry.ReadString(name));
        return values;
    }

    std::unique_ptr<installer_test::StandInOffice> office;
    std::string kWordTemplate;
    std::string kExcelAddIn;
    std::unique_ptr<kormel::TfrmInstall> form;
    // Replies queued with answer() go to the message boxes in order, and shown() records each
    // request with its kind, text, caption and flags.
    win::testing::ScriptedDialogs dialogs;
};

TEST_F(KormelTest, InstallWritesTheEightFilesAndRegistersThenUnInstallRemovesTheRegistrations) {
    // One reply is for the install's message and one for the uninstall's that follows.
    dialogs.answer(win::IDOK).answer(win::IDOK);
    form->cmdInstall->click();

    for (const auto& [path, payload] : Placed())
        EXPECT_EQ(readFile(path), PayloadBytes(payload)) << path;
    EXPECT_EQ(readFile(kWordTemplate), PayloadBytes("Fellan.dot"));
    EXPECT_EQ(readFile(kExcelAddIn), PayloadBytes("Grisbe.xla"));
    // Another program sees the bars the template's macro and the workbook make, and
    // PowerPoint's add-in.
    EXPECT_EQ(Probe("word"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Word));
    EXPECT_EQ(Probe("excel"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel));
    // After install, PowerPoint's add-in is both set to load automatically and loaded.
    EXPECT_EQ(Probe("powerpoint"), "addin Morrick C:\\Kormel\\Morrick.ppa autoload=1 loaded=1\n");
    std::vector<std::pair<std::string, std::string>> expectedKey;
    for (const setup::RegistryText& value : setup::kBrowserButtonValues)
        expectedKey.emplace_back(value.name, value.data);
    EXPECT_EQ(BrowserKey(), expectedKey);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.text, u"Install successfull !");
    EXPECT_EQ(dialogs.shown()[0].request.caption, u"Kormel install");
    EXPECT_EQ(dialogs.shown()[0].request.flags, win::MB_OK | win::MB_ICONINFORMATION);
    EXPECT_EQ(office->running(), 0);

    // The user changed the built-in menu bars too; removing the add-ins resets them.
    installer_test::AddUserControl(OfficeApp::Word, u"My button");
    installer_test::AddUserControl(OfficeApp::Excel, u"My button");
    form->cmdUninstall->click();

    EXPECT_FALSE(win::FileExists(kWordTemplate));
    EXPECT_FALSE(win::FileExists(kExcelAddIn));
    EXPECT_EQ(Probe("word"), MenuAsBuilt(OfficeApp::Word));
    EXPECT_EQ(Probe("excel"), MenuAsBuilt(OfficeApp::Excel));
    // Removal leaves the add-in in PowerPoint's list but with autoload and loaded both 0.
    EXPECT_EQ(Probe("powerpoint"), "addin Morrick C:\\Kormel\\Morrick.ppa autoload=0 loaded=0\n");
    EXPECT_TRUE(BrowserKey().empty());
    // Uninstall removes the registrations and the startup copies, but the placed payload files
    // themselves stay.
    for (const auto& [path, payload] : Placed()) EXPECT_TRUE(win::FileExists(path)) << path;
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].request.text, u"UnInstall successfull !");
    EXPECT_EQ(dialogs.shown()[1].request.caption, u"Kormel Uninstall");
}

// A program of the suite in another process runs the stand-in Word until it is killed.
class WordInAnotherProcess {
  public:
    // The child process creates Word and reports through the pipe: 'r' on success, 'x' if creation
    // threw. It then sleeps until killed. The parent blocks on that one byte, so running() is
    // settled before the constructor returns.
    WordInAnotherProcess() {
        int fds[2];
        // If the pipe cannot be made, pid_ stays -1 and running_ false, so the destructor does
        // nothing.
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            char ready = 'x';
            try {
                // The static keeps the Word object alive for the child's whole life, because the
                // child never leaves this block normally.
                static const ole::Variant word = ole::CreateOleObject("Word.Application");
                ready = 'r';
            } catch (...) {
            }
            if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char ready = 0;
        // If fork failed, pid_ is negative and the read is skipped by the && order; the pipe is
        // still closed below.
        running_ = pid_ > 0 && ::read(fds[0], &ready, 1) == 1 && ready == 'r';
        ::close(fds[0]);
    }
    ~WordInAnotherProcess() {
        // SIGKILL followed by waitpid ends and reaps the child, so no Word-holding process
        // outlives the test.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

TEST_F(KormelTest, WordRunningInAnotherProcessStopsBothActionsWhileWordIsTicked) {
    WordInAnotherProcess word;
    ASSERT_TRUE(word.running());
    writeFile(kWordTemplate, "installed before");
    // One warning is expected from the install and one from the uninstall.
    dialogs.answer(win::IDOK).answer(win::IDOK);
    form->cmdInstall->click();
    form->cmdUninstall->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    for (const win::testing::ShownDialog& shown : dialogs.shown()) {
        EXPECT_EQ(shown.request.kind, "MessageDlg");
        EXPECT_EQ(shown.request.caption, u"Warning");
        EXPECT_EQ(shown.request.text, u"Word is running!");
        EXPECT_EQ(shown.request.flags, win::MB_OK | win::MB_ICONWARNING);
    }
    // With Word ticked, the running check comes before any file, folder or key is touched: no
    // Kormel folder, no library, the prior template unchanged, no browser key.
    EXPECT_FALSE(win::DirectoryExists("C:\\Kormel"));
    EXPECT_FALSE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_EQ(readFile(kWordTemplate), "installed before");
    EXPECT_TRUE(BrowserKey().empty());

    // Word not ticked: its running is no reason to stop.
    form->chkWord->setChecked(false);
    // A single reply is queued for the success message of this third action.
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[2].request.text, u"Install successfull !");
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
}

TEST_F(KormelTest, ReadOnlyMachineHiveShowsTheErrorAndNoSuccess) {
    EXPECT_TRUE(BrowserKey().empty());  // makes the hive
    const std::string hive = "C:\\WINDOWS\\system32\\config\\software";
    ASSERT_TRUE(win::FileExists(hive));
    // The hive file is made read-only, so the first registry write fails; the one error box then
    // replaces the success message.
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_READONLY));
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.text, u"Failed to set data for 'ButtonText'");
    EXPECT_EQ(dialogs.shown()[0].request.flags, win::MB_OK | win::MB_ICONERROR);
}

// A hive that cannot be read (a damaged file) hides what was registered there: the
// removal names what it could not undo instead of claiming success.
TEST_F(KormelTest, AnUnreadableRegistryIsNamedInsteadOfSuccess) {
    const struct {
        win::HKEY root;
        std::vector<std::string> named;
    } cases[] = {
        {win::HKEY_LOCAL_MACHINE, {"Internet Explorer: the button's registry key cannot be read"}},
        {win::HKEY_CURRENT_USER,
         {"Word: The startup folder cannot be read from the registry.",
          "Excel: The startup folder cannot be read from the registry.",
          "PowerPoint: the add-in \"Morrick\" was not unloaded: The add-in list cannot be "
          "read from the registry."}},
    };
    for (const auto& c : cases) {
        const std::string hive = win::RegistryHiveFile(c.root);
        SCOPED_TRACE(hive);
        // Each pass installs and then uninstalls, so two replies are queued.
        dialogs.answer(win::IDOK).answer(win::IDOK);
        form->cmdInstall->click();
        const std::string intact = readFile(hive);
        // Cutting the hive file to half its size leaves a damaged file that the uninstall cannot
        // read.
        writeFile(hive, intact.substr(0, intact.size() / 2));
        form->cmdUninstall->click();
        // The intact hive is written back before the checks, so the next case and TearDown start
        // from a readable registry.
        writeFile(hive, intact);

        const std::string text = win::WideToUtf8(dialogs.shown().back().request.text);
        // rfind with position 0 is a prefix test: the text must start with the heading.
        EXPECT_EQ(text.rfind("UnInstall not complete:\n", 0), 0u) << text;
        for (const std::string& line : c.named)
            EXPECT_NE(text.find("\n- " + line), std::string::npos) << line << " not in " << text;
    }
    EXPECT_EQ(office->running(), 0);
}

// Without the right to write the user's registry (a read-only NTUSER.DAT) Word and
// Excel cannot keep their command bars when they quit: the step that needed them
// kept is named, and the success text is not shown.
TEST_F(KormelTest, BarsThatCannotBeKeptAreNamedInsteadOfSuccess) {
    const std::string hive = win::RegistryHiveFile(win::HKEY_CURRENT_USER);
    // An ASSERT failing inside the lambda returns only from the lambda, and the test continues.
    const auto readOnly = [&](bool on) {
        ASSERT_TRUE(win::SetFileAttributes(
            hive, on ? win::FILE_ATTRIBUTE_READONLY : win::FILE_ATTRIBUTE_NORMAL));
    };
    const std::string notKept =
        ": The changes to the command bars could not be saved to the registry.";
    // Checks that the newest dialog starts with the heading, carries the warning flags, and has
    // one line per named application ending in the unsaved-bars text.
    const auto expectNamed = [&](const std::string& heading,
                                 const std::vector<std::string>& applications) {
        const win::DialogRequest& shown = dialogs.shown().back().request;
        const std::string text = win::WideToUtf8(shown.text);
        EXPECT_EQ(text.rfind(heading + "\n", 0), 0u) << text;
        EXPECT_EQ(shown.flags, win::MB_OK | win::MB_ICONWARNING);
        for (const std::string& application : applications)
            EXPECT_NE(text.find("\n- " + application + notKept), std::string::npos)
                << application << " not named in " << text;
    };
    (void)Probe("word");                 // makes the user's hive as the machine starts with it
    form->chkPPoint->setChecked(false);  // its add-in list fails apart from the bars

    // With the user's hive read-only, the install names only Word, and Word's menu bar is left as
    // built.
    readOnly(true);
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    expectNamed("Install not complete:", {"Word"});
    EXPECT_EQ(Probe("word"), MenuAsBuilt(OfficeApp::Word));

    // Once the hive is writable again, the same install succeeds.
    readOnly(false);
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    EXPECT_EQ(dialogs.shown().back().request.text, u"Install successfull !");
    // A user's Excel loads the add-in workbook, which makes its bars.
    EXPECT_EQ(Probe("excel"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel));

    // Removal with a read-only hive still deletes both startup files, but it names Word and Excel
    // because their bars could not be saved without the suite's controls.
    readOnly(true);
    dialogs.answer(win::IDOK);
    form->cmdUninstall->click();
    expectNamed("UnInstall not complete:", {"Word", "Excel"});
    EXPECT_FALSE(win::FileExists(kWordTemplate));
    EXPECT_FALSE(win::FileExists(kExcelAddIn));
    // What the message says: the bars are still there for the next instance.
    EXPECT_EQ(Probe("word"), "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Word));
    // The hive is made writable again so later probes and TearDown can use it.
    readOnly(false);
}

TEST_F(KormelTest, UnInstallWithOnlyTheBrowserTickedDeletesItsKeyAndStartsNoOffice) {
    // The browser button is installed directly, without the form, so the uninstall has a key to
    // delete.
    setup::InstallExplorer(true);
    for (QCheckBox* box : {form->chkWord, form->chkExcel, form->chkPPoint}) box->setChecked(false);
    ole::Journal().Start();
    dialogs.answer(win::IDOK);
    form->cmdUninstall->click();
    // An empty journal shows the uninstall made no OLE call, so with every Office box unticked no
    // application was started.
    EXPECT_TRUE(ole::Journal().Entries().empty());
    ole::Journal().Stop();
    EXPECT_TRUE(BrowserKey().empty());
    EXPECT_EQ(dialogs.shown()[0].request.text, u"UnInstall successfull !");
}

TEST_F(KormelTest, APayloadThatCannotBeWrittenEndsTheInstallWithTheErrorBox) {
    writeFile("C:\\WINDOWS\\Quismo.dll", "a library a running program holds");
    // The deny-all lock keeps the library from being written while the lock object lives.
    const win::DenyAllLock held("C:\\WINDOWS\\Quismo.dll");
    ASSERT_TRUE(held.held());
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.flags, win::MB_OK | win::MB_ICONERROR);
    EXPECT_NE(dialogs.shown()[0].request.text.find(u"Quismo.dll"), std::u16string::npos);
    // What came before it is written; nothing after it, and nothing is registered.
    EXPECT_TRUE(win::FileExists("C:\\WINDOWS\\Brenlo.dll"));
    EXPECT_FALSE(win::FileExists("C:\\WINDOWS\\Taddle.dll"));
    EXPECT_FALSE(win::FileExists(kWordTemplate));
    EXPECT_TRUE(BrowserKey().empty());
}

TEST_F(KormelTest, FailedStepsAreNamedInsteadOfSuccess) {
    // Office missing on install; an add-in held open and a menu bar that will not
    // reset on removal: each is named, and every instance started is quit.
    for (const char* progId : {"Word.Application", "PowerPoint.Application"})
        ole::SetServerState(progId, ole::ServerState::NotInstalled);
    // The browser box is unticked so the message holds only the two missing applications.
    form->chkIE->setChecked(false);
    dialogs.answer(win::IDOK);
    form->cmdInstall->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.text,
              u"Install not complete:\n- Word: not installed\n- PowerPoint: not installed");
    EXPECT_EQ(dialogs.shown()[0].request.flags, win::MB_OK | win::MB_ICONWARNING);
    // Excel is still installed, so its add-in is copied despite the other two failures.
    EXPECT_EQ(readFile(kExcelAddIn), PayloadBytes("Grisbe.xla"));

    // Removing from applications that are not installed leaves nothing to report.
    form->chkExcel->setChecked(false);
    dialogs.answer(win::IDOK);
    form->cmdUninstall->click();
    EXPECT_EQ(dialogs.shown()[1].request.text, u"UnInstall successfull !");

    form->chkExcel->setChecked(true);
    const win::DenyAllLock held(kExcelAddIn);
    ASSERT_TRUE(held.held());
    ole::Journal().Start();
    // Every CommandBar Reset call fails while the fault is set; it is cleared right after the
    // click so later calls work.
    ole::Faults().Add({.className = "CommandBar", .member = "Reset"});
    dialogs.answer(win::IDOK);
    form->cmdUninstall->click();
    ole::Faults().Clear();
    EXPECT_EQ(
        dialogs.shown()[2].request.text,
        u"UnInstall not complete:\n- Excel: " + win::Utf8ToWide(kExcelAddIn) +
            u" was not deleted\n"
            u"- Excel: the menu bar \"Worksheet Menu Bar\" was not reset: Exception occurred.");
    // The journal started just before this removal, so these are the Quit calls made by that
    // removal alone.
    EXPECT_EQ(ole::Journal().Calls("Quit").size(), 2u);
    ole::Journal().Stop();
}

TEST_F(KormelTest, AnEmptyStartupFolderSkipsTheFileAndSaysSo) {
    win::MachineProfile machine = win::DefaultMachineProfile();
    // An empty Word startup folder in the machine profile leaves no place to copy the template.
    machine.wordStartup.clear();
    ASSERT_TRUE(win::ApplyMachineProfile(machine));
    form->chkExcel->setChecked(false);
    form->chkPPoint->setChecked(false);
    form->chkIE->setChecked(false);
    // A user's file at the drive root must survive both actions unchanged.
    writeFile("C:\\Fellan.dot", "the user's own file at the root");
    dialogs.answer(win::IDOK).answer(win::IDOK);
    form->cmdInstall->click();
    const std::u16string text = dialogs.shown()[0].request.text;
    // Compared as a prefix, since the reason after "did not run: " is not fixed here.
    EXPECT_EQ(text.rfind(u"Install not complete:\n"
                         u"- Word: no startup folder; C:\\Kormel\\Fellan.dot was not copied\n"
                         u"- Word: the macro MakeToolBar did not run: ",
                         0),
              0u)
        << win::WideToUtf8(text);
    form->cmdUninstall->click();
    EXPECT_EQ(dialogs.shown()[1].request.text, u"UnInstall successfull !");
    EXPECT_EQ(readFile("C:\\Fellan.dot"), "the user's own file at the root");
}

TEST_F(KormelTest, LabelsShowTheirTextsAndTheCommentTakesTwoLines) {
    EXPECT_EQ(form->ULabels2->Caption(), u"Lựa chọn cài  đặt");
    EXPECT_EQ(form->ULabels4->Caption(), u"Địa chỉ liên hệ : ");
    EXPECT_EQ(form->lblComment->Caption(),
              u"Chú ý : Bạn nên đóng các ứng dụng Office (Word, Excel, PowerPoint)\r\n"
              u"trước khi tiến hành cài đặt.");
    // Ink in both bands of the comment, one font height each.
    const QImage image = form->lblComment->grab().toImage();
    // One font height per line: the first band must hold the first line's ink and the second band
    // the second line's.
    const int h = QFontMetrics(form->lblComment->font()).height();
    // The bottom-right pixel is taken as the background; any other colour in a band counts as ink.
    const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
    auto inked = [&](int top, int bottom) {
        for (int y = top; y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background) return true;
        return false;
    };
    EXPECT_TRUE(inked(0, h));
    EXPECT_TRUE(inked(h, 2 * h));

    // The red comment alone is in regular weight, which keeps its long first line
    // inside the label instead of cut at its edge.
    const struct {
        kormel::TULabels* label;
        bool bold;
        QColor colour;
    } looks[] = {
        {form->ULabels2, true, Qt::black},    {form->ULabels1, true, Qt::darkBlue},
        {form->ULabels3, true, Qt::darkBlue}, {form->ULabels4, true, Qt::black},
        {form->lblComment, false, Qt::red},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.label->objectName().toStdString());
        EXPECT_EQ(look.label->font().bold(), look.bold);
        EXPECT_EQ(look.label->FontColor(), look.colour);
    }
    // A 1x1 canvas is enough because DT_CALCRECT only measures; the measured right edge must fit
    // inside the label's width.
    QImage canvas(1, 1, QImage::Format_RGB32);
    QPainter painter(&canvas);
    kormel::Rect text{0, 0, form->lblComment->width(), form->lblComment->height()};
    form->lblComment->DoDrawText(painter, text, kormel::DT_CALCRECT);
    EXPECT_LE(text.right, form->lblComment->width());

    // The form's picture is saved for inspection, and the test checks only that the save succeeds.
    QDir().mkpath(TAVILO_PICTURE_DIR);
    EXPECT_TRUE(form->grab().save(TAVILO_PICTURE_DIR "/Kormel.png"));
}

TEST_F(KormelTest, TheTitleStripDragsTheWindowWithTheLeftButtonAndTheGlyphCloses) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint start = form->pos();
    // Press at (100,10), move to (150,40), release: a drag that moves the window should shift it
    // by (50,30).
    auto drag = [&](Qt::MouseButton button) {
        QTest::mousePress(form->Image1, button, {}, QPoint(100, 10));
        // The move event is built by hand: it carries no button of its own, with the pressed one
        // in its button state, as a drag has.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 40),
                         form->Image1->mapToGlobal(QPointF(150, 40)), Qt::NoButton, button, {});
        QApplication::sendEvent(form->Image1, &move);
        QTest::mouseRelease(form->Image1, button, {}, QPoint(150, 40));
    };
    // A right-button drag must leave the window where it was.
    drag(Qt::RightButton);
    EXPECT_EQ(form->pos(), start);
    drag(Qt::LeftButton);
    EXPECT_EQ(form->pos(), start + QPoint(50, 30));

    // Clicking the close glyph hides the form.
    QTest::mouseClick(form->Image10, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

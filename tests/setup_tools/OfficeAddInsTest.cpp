// Setup's Office registrations against the stand-in Word, Excel and PowerPoint: what
// they leave is Office state that another program of the suite (office_state_probe)
// sees, until the remover's steps undo it.
#include <gtest/gtest.h>

#include <string>

#include "../office_state/ProbeSupport.h"
#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/state/AddInFile.h"
#include "office/state/SavedState.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "setup/OfficeAddIns.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace {

using office::state::OfficeApp;
using ole::Variant;

// Used to count the instances still running and to unregister each server in TearDown.
constexpr const char* kOfficeProgIds[] = {"Word.Application", "Excel.Application",
                                          "PowerPoint.Application"};
// Ends with a backslash, so "Kormel\\" and file names can be joined to it directly.
constexpr char kInstallDir[] = "C:\\Tavilo\\";

// Office instances of this program that still run.
int RunningOffice() {
    // Each ProgID that has an active object adds 1 through the bool-to-int conversion.
    int running = 0;
    for (const char* progId : kOfficeProgIds) {
        ole::DispatchPtr active;
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

// Counts only the Quit calls that succeeded, across all three applications, since the journal was
// started.
int Quits() {
    int quits = 0;
    for (const ole::JournalEntry& e : ole::Journal().Calls("Quit")) quits += e.error == ole::S_OK;
    return quits;
}

std::string Probe(std::string_view what) {
    // Runs the separate probe program named by STATE_PROBE to report one application's state.
    return statetest::Probe(what, STATE_PROBE);
}

// The menu bar's line as the probe prints it once the suite's menu was added.
std::string MenuWithSuite(OfficeApp app, std::u16string_view menuBar) {
    // Example: a bar named "Menu Bar" with controls A and B gives "Menu Bar: A,B,Tavilo\n". If no
    // built-in bar has that name, the line is "Menu Bar: Tavilo\n".
    std::string line = win::WideToUtf8(menuBar) + ": ";
    for (const office::state::CommandBar& bar : office::state::BuiltInBars(app))
        if (bar.name == menuBar)
            for (const std::u16string& control : bar.controls)
                line += win::WideToUtf8(control) + ",";
    return line + "Tavilo\n";
}

class OfficeAddInsTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        // The temp drive comes first because the add-in files below are written onto it.
        TempDriveTest::SetUp();
        office::word::RegisterWordServer();
        office::excel::RegisterExcelServer();
        office::powerpoint::RegisterPowerPointServer();
        // Writes every add-in of the suite under C:\Tavilo\Kormel\, which is where the install
        // steps copy them from.
        for (const office::state::NamedAddIn& addIn : office::state::SuiteAddInFiles())
            writeFile(std::string(kInstallDir) + "Kormel\\" + addIn.fileName,
                      office::state::BuildAddInFile(addIn.content));
        // The targets are the startup folders for version 11; the tests check that the install
        // overwrites them or never creates them.
        wordTemplate_ = office::state::StartupFolder(OfficeApp::Word, 11) + "\\Fellan.dot";
        excelAddIn_ = office::state::StartupFolder(OfficeApp::Excel, 11) + "\\Grisbe.xla";
        // The journal starts last, so it holds only the calls the test itself makes.
        ole::Journal().Start();
    }
    void TearDown() override {
        // The journal stops before the running check, so RunningOffice's own calls are not
        // recorded.
        ole::Journal().Stop();
        EXPECT_EQ(RunningOffice(), 0) << "an Office instance was left running";
        for (const char* progId : kOfficeProgIds) ole::UnregisterServer(progId);
        TempDriveTest::TearDown();
    }
    // The exact bytes an installed copy of this add-in content should have.
    std::string installed(const office::state::AddInContent& content) const {
        return office::state::BuildAddInFile(content);
    }

    std::string wordTemplate_;
    std::string excelAddIn_;
};

TEST_F(OfficeAddInsTest, WordGetsTheTemplateAndItsMacroMakesTheBarInAFreshWord) {
    // A file already in place, to show that the install overwrites it.
    writeFile(wordTemplate_, "old template");
    // An empty Failures means no step failed.
    EXPECT_EQ(setup::InstallWord(true, kInstallDir), setup::Failures{});
    EXPECT_EQ(readFile(wordTemplate_), installed(office::state::SuiteWordTemplate()));
    const auto runs = ole::Journal().Calls("Run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].error, ole::S_OK) << "the fresh Word had loaded the template";
    EXPECT_EQ(Quits(), 2);  // the probe's Word and the macro's Word both quit
    const std::string bars =
        "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Word, u"Menu Bar");
    EXPECT_EQ(Probe("word"), bars);

    setup::InstallWord(true, kInstallDir);  // again: the macro runs again, the bar stays one
    EXPECT_EQ(Probe("word"), bars);
}

TEST_F(OfficeAddInsTest, ExcelGetsTheWorkbookThatMakesTheBarWhenAUserStartsExcel) {
    // An older file in place, which the install must replace.
    writeFile(excelAddIn_, "old workbook");
    setup::InstallExcel(true, kInstallDir);
    EXPECT_EQ(readFile(excelAddIn_), installed(office::state::SuiteExcelAddIn()));
    // Only one Quit succeeds here, one fewer than Word's install, and no macro is run.
    EXPECT_EQ(Quits(), 1);
    EXPECT_EQ(Probe("excel"),
              "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel, u"Worksheet Menu Bar"));
}

TEST_F(OfficeAddInsTest, PowerPointAddInIsAddedAndLoadedThenUnloaded) {
    setup::InstallPoint(true, kInstallDir);
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=1 loaded=1\n");
    setup::InstallPoint(false, kInstallDir);
    // Removing keeps the add-in registered but turns both flags off.
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=0 loaded=0\n");
    // One successful Quit for each of the two InstallPoint calls.
    EXPECT_EQ(Quits(), 2);
}

TEST_F(OfficeAddInsTest, PowerPointQuitsWhenTheAddInCannotBeAddedOrIsAbsent) {
    // Without the .ppa file the add-in cannot be added, so the probe finds no add-in at all.
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Morrick.ppa"));
    setup::InstallPoint(true, kInstallDir);
    setup::InstallPoint(false, kInstallDir);
    EXPECT_EQ(Probe("powerpoint"), "");
    EXPECT_EQ(Quits(), 2);  // TearDown: nothing left running
}

TEST_F(OfficeAddInsTest, NothingHappensWithoutOfficeOrWithoutItsFiles) {
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::NotInstalled);
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    setup::InstallPoint(true, kInstallDir);
    EXPECT_FALSE(win::FileExists(wordTemplate_));
    EXPECT_FALSE(win::FileExists(excelAddIn_));
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::Installed);

    // Office there, the add-in set missing: Word's macro is not found and Word still quits.
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Fellan.dot"));
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Grisbe.xla"));
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    // at(0) throws if no Run was journaled, so this also checks that Word was asked to run the
    // macro.
    EXPECT_EQ(ole::Journal().Calls("Run").at(0).error, ole::DISP_E_EXCEPTION);
    EXPECT_FALSE(win::FileExists(wordTemplate_));
    EXPECT_FALSE(win::FileExists(excelAddIn_));
    // The menu bar is left as built, so no suite menu was added.
    EXPECT_EQ(Probe("word"), "Menu Bar: as built\n");
}

TEST_F(OfficeAddInsTest, AnEmptyStartupFolderWritesNothingAtTheDriveRoot) {
    win::MachineProfile profile = win::DefaultMachineProfile();
    // Empty startup paths must not lead to files being joined onto the drive root.
    profile.wordStartup.clear();
    profile.excelStartup.clear();
    ASSERT_TRUE(win::ApplyMachineProfile(profile));
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Grisbe.xla"));
    EXPECT_EQ(Quits(), 3);
}

TEST_F(OfficeAddInsTest, RemovingFromWordAndExcelOnlyAsksForTheirFolders) {
    // Removal only asks for the startup folders: the template is not created, nothing is run, and
    // each application quits once.
    setup::InstallWord(false, kInstallDir);
    setup::InstallExcel(false, kInstallDir);
    EXPECT_FALSE(win::FileExists(wordTemplate_));
    EXPECT_EQ(Quits(), 2);
    EXPECT_TRUE(ole::Journal().Calls("Run").empty());
}

// The remover's Office steps for Word or Excel: the add-in file goes, the built-in
// menu bar is reset and the suite's bar deleted.
void RemoveStartupAddIn(const char* progId, const std::string& file, std::u16string_view menuBar) {
    Variant application = ole::CreateOleObject(progId);
    // Quitting first lets the add-in file be deleted, as the expectation message below says.
    application.Call("Quit");
    EXPECT_TRUE(win::DeleteFile(file)) << "the add-in was let go of at Quit";
    // A new instance of the application is needed for the command-bar steps, because the first one
    // has quit.
    application = ole::CreateOleObject(progId);
    // Puts the built-in menu back as built, then deletes the suite's bar by its name.
    application.Get("CommandBars").Item(std::u16string(menuBar)).Call("Reset");
    application.Get("CommandBars").Item(u"Tavilo_1.3").Call("Delete");
    application.Call("Quit");
}

TEST_F(OfficeAddInsTest, AnotherProgramSeesTheRegistrationsUntilTheRemoversStepsUndoThem) {
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    setup::InstallPoint(true, kInstallDir);
    ASSERT_EQ(Probe("excel"),
              "bar Tavilo_1.3: Tavilo\n" + MenuWithSuite(OfficeApp::Excel, u"Worksheet Menu Bar"));

    RemoveStartupAddIn("Excel.Application", excelAddIn_, u"Worksheet Menu Bar");
    RemoveStartupAddIn("Word.Application", wordTemplate_, u"Menu Bar");
    const Variant powerPoint = ole::CreateOleObject("PowerPoint.Application");
    // The add-in is looked up by its name without path or extension, as PowerPoint's Addins
    // collection keys it.
    const Variant addIn = powerPoint.Get("Addins").Call("item", u"Morrick");
    addIn.Put("AutoLoad", Variant(0));
    addIn.Put("Loaded", Variant(0));
    // The remover never quits PowerPoint: closing its window kills it.
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (entry.exeFile == "POWERPNT.EXE") win::TerminateProcess(entry.pid, 1);

    // After the remover's steps, each probe reports the state it would have had without the suite.
    EXPECT_EQ(Probe("word"), "Menu Bar: as built\n");
    EXPECT_EQ(Probe("excel"), "Worksheet Menu Bar: as built\n");
    EXPECT_EQ(Probe("powerpoint"),
              "addin Morrick C:\\Tavilo\\Kormel\\Morrick.ppa autoload=0 loaded=0\n");
}

}  // namespace

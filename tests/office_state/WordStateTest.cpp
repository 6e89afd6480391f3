// The stand-in Word's installer members: its startup folder, the templates it loads
// from there, Run of their macros, and command bars that last across instances.
#include "ProbeSupport.h"
#include "StateTestSupport.h"
#include "office/word/WordServer.h"
#include "win/Files.h"
#include "win/MachineProfile.h"
#include "win/WinReg.h"

namespace {

using namespace statetest;
using office::state::OfficeApp;

// The profile's Word startup folder; the first test removes it to show that starting Word creates
// it again.
constexpr char kStartup[] = "C:\\Office\\Word\\Startup";
// Placed in the startup folder, so only Word instances started after InstallTemplate load it, and
// deleting it shows whether an instance still holds it.
constexpr char kTemplate[] = "C:\\Office\\Word\\Startup\\Fellan.dot";

// Each test gets a temporary drive with the default machine profile and a registered Word server;
// TearDown unregisters the server before the drive is torn down, the reverse of SetUp.
class WordStateTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        win::MachineProfile profile = win::DefaultMachineProfile();
        // StartupPathIsTheProfilesFolderMadeOnFirstUse expects the path back without this trailing
        // backslash.
        profile.wordStartup = std::string(kStartup) + "\\";  // a final "\" is not given back
        ASSERT_TRUE(win::ApplyMachineProfile(profile));
        office::word::RegisterWordServer();
    }
    void TearDown() override {
        ole::UnregisterServer("Word.Application");
        TempDriveTest::TearDown();
    }
    // Every call makes a separate instance, so a test can hold several at once and compare what
    // each of them sees.
    static Variant StartWord() { return ole::CreateOleObject("Word.Application"); }
    // Writes the suite's Word template through the drive map.
    void InstallTemplate() const {
        WriteAddIn(drives(), kTemplate, office::state::SuiteWordTemplate());
    }
};

// With the folder removed first, its existence afterwards can only come from Word's start; the
// second half shows that an empty profile entry gives an empty StartupPath.
TEST_F(WordStateTest, StartupPathIsTheProfilesFolderMadeOnFirstUse) {
    ASSERT_TRUE(win::RemoveDirectory(kStartup));
    Variant word = StartWord();
    EXPECT_EQ(word.Get("StartupPath"), Variant(u"C:\\Office\\Word\\Startup"));
    EXPECT_TRUE(win::DirectoryExists(kStartup));
    word.Call("Quit");

    win::MachineProfile none = win::DefaultMachineProfile();
    none.wordStartup.clear();
    ASSERT_TRUE(win::ApplyMachineProfile(none));
    word = StartWord();
    EXPECT_EQ(word.Get("StartupPath"), Variant(u""));
    word.Call("Quit");
}

TEST_F(WordStateTest, StartupTemplatesAreLoadedAndHeldButAreNoDocuments) {
    Variant before = StartWord();  // started before the template was there
    InstallTemplate();
    writeFile("C:\\Office\\Word\\Startup\\Notes.dot", "not a template");
    WriteAddIn(drives(), "C:\\Office\\Word\\Startup\\Grisbe.dot", office::state::SuiteExcelAddIn());

    Variant word = StartWord();
    EXPECT_EQ(word.Get("Documents").Get("Count"), Variant(0));
    // The same delete succeeds once the instance has quit, so this failure is caused by the loaded
    // template.
    EXPECT_FALSE(win::DeleteFile(kTemplate)) << "a loaded template is held";
    word.Call("Run", u"makeTOOLBAR");  // macro names ignore case
    // An unknown macro name raises DISP_E_EXCEPTION rather than doing nothing.
    EXPECT_EQ(ErrorOf([&] { word.Call("Run", u"NoSuchMacro"); }), ole::DISP_E_EXCEPTION);
    // Only Word's own templates are loaded: the Excel add-in's actions did not run.
    EXPECT_EQ(ErrorOf([&] { before.Call("Run", u"MakeToolBar"); }), ole::DISP_E_EXCEPTION);
    // MakeToolBar appends a "Tavilo" control to the menu bar, while the earlier instance keeps the
    // defaults: one running instance does not see another's unsaved bars.
    EXPECT_EQ(Controls(word.Get("CommandBars").Item(u"Menu Bar")).back(), u"Tavilo");
    EXPECT_EQ(Controls(before.Get("CommandBars").Item(u"Menu Bar")),
              DefaultControls(OfficeApp::Word, u"Menu Bar"));

    word.Call("Quit");
    EXPECT_TRUE(win::DeleteFile(kTemplate)) << "Word let go of its template when it quit";
    before.Call("Quit");
}

TEST_F(WordStateTest, MakeToolBarTwiceLeavesOneBarAndOnlyQuitKeepsIt) {
    InstallTemplate();
    Variant word = StartWord();
    // Counted before any macro runs, so builtIns + 1 after two runs shows that the second run does
    // not add a second bar.
    const int builtIns = word.Get("CommandBars").Get("Count").ToInt32();
    word.Call("Run", u"MakeToolBar");
    word.Call("Run", u"MakeToolBar");
    const Variant bars = word.Get("CommandBars");
    EXPECT_EQ(bars.Get("Count"), Variant(builtIns + 1));
    EXPECT_EQ(Controls(bars.Item(u"tavilo_1.3")), std::vector<std::u16string>{u"Tavilo"});
    std::vector<std::u16string> menu = DefaultControls(OfficeApp::Word, u"Menu Bar");
    menu.push_back(u"Tavilo");
    EXPECT_EQ(Controls(bars.Item(u"Menu Bar")), menu);

    KillInstances("WINWORD.EXE");  // what it had not saved is lost
    // Objects fetched before the kill now fail with RPC_E_DISCONNECTED instead of giving stale
    // values.
    EXPECT_EQ(ErrorOf([&] { bars.Get("Count"); }), ole::RPC_E_DISCONNECTED);
    word = StartWord();
    // Item finds the bar whatever the case of its name (it is "tavilo_1.3" above), so BADINDEX
    // means the bar is really gone.
    EXPECT_EQ(ErrorOf([&] { word.Get("CommandBars").Item(u"Tavilo_1.3"); }), ole::DISP_E_BADINDEX);
    // This time the instance quits, so the next one finds the bar and the extra menu control.
    word.Call("Run", u"MakeToolBar");
    word.Call("Quit");

    word = StartWord();
    EXPECT_EQ(word.Get("CommandBars").Get("Count"), Variant(builtIns + 1));
    EXPECT_EQ(Controls(word.Get("CommandBars").Item(u"Menu Bar")), menu);
    word.Call("Quit");
}

// Without the right to write the user's registry Word cannot keep its bars: Quit
// still ends it, then says so instead of returning as if they were kept.
TEST_F(WordStateTest, QuitRaisesAfterEndingWhenTheBarsCannotBeSaved) {
    InstallTemplate();
    // A read-only hive makes saving the bars fail; its contents are kept to check that the file
    // stays unchanged.
    const std::string hive = win::RegistryHiveFile(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(win::SetFileAttributes(hive, win::FILE_ATTRIBUTE_READONLY));
    const std::string before = readFile(hive);

    Variant idle = StartWord();
    idle.Call("Quit");  // nothing changed, nothing to write: no error

    Variant word = StartWord();
    word.Call("Run", u"MakeToolBar");
    try {
        // Quit is expected to throw even though the instance has already ended.
        word.Call("Quit");
        ADD_FAILURE() << "Quit returned as if the bars were kept";
    } catch (const ole::OleException& error) {
        EXPECT_EQ(error.Code(), ole::DISP_E_EXCEPTION);
        EXPECT_EQ(error.Source(), u"Microsoft Word");
        EXPECT_EQ(error.Description(),
                  u"The changes to the command bars could not be saved to the registry.");
    }
    EXPECT_EQ(ErrorOf([&] { word.Get("CommandBars"); }), ole::RPC_E_DISCONNECTED);
    // An empty "running" probe means no Word instance is left for another program to find.
    EXPECT_EQ(Probe("running", STATE_PROBE), "") << "Word ended all the same";
    EXPECT_EQ(readFile(hive), before);
    EXPECT_TRUE(win::DeleteFile(kTemplate)) << "Word let go of its template";
}

TEST_F(WordStateTest, ResetRestoresABuiltInBarAndDeleteRemovesOnlyCustomBars) {
    InstallTemplate();
    Variant word = StartWord();
    word.Call("Run", u"MakeToolBar");
    word.Call("Quit");
    // With the template gone, the bar in the next instance can only come from the saved state.
    ASSERT_TRUE(win::DeleteFile(kTemplate));

    word = StartWord();
    const Variant bars = word.Get("CommandBars");
    const Variant menuBar = bars.Item(u"Menu Bar");
    const Variant suiteBar = bars.Item(u"Tavilo_1.3");
    EXPECT_EQ(menuBar.Get("BuiltIn"), Variant(true));
    EXPECT_EQ(suiteBar.Get("BuiltIn"), Variant(false));
    suiteBar.Call("Reset");  // a custom bar has no default to go back to
    EXPECT_EQ(Controls(suiteBar), std::vector<std::u16string>{u"Tavilo"});
    menuBar.Call("Reset");
    EXPECT_EQ(Controls(menuBar), DefaultControls(OfficeApp::Word, u"Menu Bar"));
    // Only custom bars can be deleted; a built-in bar refuses.
    EXPECT_EQ(ErrorOf([&] { menuBar.Call("Delete"); }), ole::DISP_E_EXCEPTION);
    suiteBar.Call("Delete");
    // A reference to a deleted bar raises E_OBJECT_DELETED rather than reading stale data.
    EXPECT_EQ(ErrorOf([&] { suiteBar.Get("Name"); }), ole::E_OBJECT_DELETED);
    EXPECT_EQ(ErrorOf([&] { bars.Item(u"Tavilo_1.3"); }), ole::DISP_E_BADINDEX);
    word.Call("Quit");

    // The Delete and the Reset were saved by Quit: the custom bar stays gone and the menu bar has
    // its defaults.
    word = StartWord();
    EXPECT_EQ(ErrorOf([&] { word.Get("CommandBars").Item(u"Tavilo_1.3"); }), ole::DISP_E_BADINDEX);
    EXPECT_EQ(Controls(word.Get("CommandBars").Item(u"Menu Bar")),
              DefaultControls(OfficeApp::Word, u"Menu Bar"));
    word.Call("Quit");
}

// If an idle instance wrote back its whole starting snapshot on Quit, the maker's bar would vanish
// here.
TEST_F(WordStateTest, AnInstanceSavesOnlyWhatItChanged) {
    Variant idle = StartWord();  // knows the bars as they were before the macro ran
    InstallTemplate();
    Variant maker = StartWord();
    maker.Call("Run", u"MakeToolBar");
    maker.Call("Quit");
    // It quits after the maker, so its write, if any, would be the last one.
    idle.Call("Quit");  // changed nothing, so it takes nothing away

    const Variant word = StartWord();
    EXPECT_EQ(word.Get("CommandBars").Item(u"Tavilo_1.3").Get("Name"), Variant(u"Tavilo_1.3"));
    word.Call("Quit");
}

TEST_F(WordStateTest, AnotherProgramSeesWhatWordSavedAndNothingOfAProgramThatDied) {
    InstallTemplate();
    // The killed probe prints nothing and saves nothing, so its bar is missing below.
    EXPECT_EQ(Probe("word-killed", STATE_PROBE), "");
    Variant word = StartWord();
    EXPECT_EQ(ErrorOf([&] { word.Get("CommandBars").Item(u"Tavilo_1.3"); }), ole::DISP_E_BADINDEX);

    word.Call("Run", u"MakeToolBar");
    // Another program sees only saved state, so the unsaved bar and menu control do not show yet.
    EXPECT_EQ(Probe("word", STATE_PROBE), "Menu Bar: as built\n") << "not saved yet";
    EXPECT_EQ(Probe("running", STATE_PROBE), "running Word.Application\n");
    word.Call("Quit");
    EXPECT_EQ(Probe("running", STATE_PROBE), "");
    // Each default control gets a trailing comma, so appending "Tavilo" matches the comma-joined
    // captions the probe prints.
    std::string menu;
    for (const std::u16string& control : DefaultControls(OfficeApp::Word, u"Menu Bar"))
        menu += win::WideToUtf8(control) + ",";
    EXPECT_EQ(Probe("word", STATE_PROBE), "bar Tavilo_1.3: Tavilo\nMenu Bar: " + menu + "Tavilo\n");
}

}  // namespace

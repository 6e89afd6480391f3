// PowerPoint's add-in list and Excel's startup add-ins, on instances of the state
// alone (the servers hand out the same objects).
#include "StateTestSupport.h"
#include "office/state/InstanceState.h"
#include "ole/automation/ServerProcess.h"
#include "win/Files.h"

namespace {

using namespace statetest;
using office::state::InstanceState;
using office::state::OfficeApp;

constexpr char kAddIn[] = "C:\\Tavilo\\Kormel\\Morrick.ppa";

// One instance of an application's state in its own pseudo-process.
struct Instance {
    explicit Instance(OfficeApp app, office::state::StartOptions options = {})
        : process(
              ole::ServerProcess::Start(app == OfficeApp::Excel ? "EXCEL.EXE" : "POWERPNT.EXE")),
          state(InstanceState::Start(app, u"11.0", process, options)) {}
    ~Instance() { process->End(); }
    void Quit() {
        state->Save();
        process->End();
    }
    void Kill() { win::TerminateProcess(process->Pid(), 1); }
    Variant AddIns() { return state->AddIns(); }

    std::shared_ptr<ole::ServerProcess> process;
    std::shared_ptr<InstanceState> state;
};

class AddInStateTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        WriteAddIn(drives(), kAddIn, office::state::SuitePowerPointAddIn());
    }
};

TEST_F(AddInStateTest, AddListsTheFileByItsBaseNameAndUpdatesAnEntryOfThatName) {
    Instance powerPoint(OfficeApp::PowerPoint);
    Variant addIns = powerPoint.AddIns();
    EXPECT_EQ(ErrorOf([&] { addIns.Call("Add", u"C:\\Tavilo\\Kormel\\Missing.ppa"); }),
              ole::DISP_E_EXCEPTION);
    EXPECT_EQ(ErrorOf([&] { addIns.Call("item", u"Morrick"); }), ole::DISP_E_BADINDEX);

    const Variant added = addIns.Call("Add", u"C:\\Tavilo\\Kormel\\Morrick.ppa");
    EXPECT_EQ(added.Get("Name"), Variant(u"Morrick"));
    added.Put("AutoLoad", Variant(1));
    EXPECT_EQ(addIns.Call("item", u"MORRICK").Get("AutoLoad"), Variant(true));

    WriteAddIn(drives(), "C:\\Kormel\\morrick.PPA", office::state::SuitePowerPointAddIn());
    const Variant again = addIns.Call("Add", u"C:\\Kormel\\morrick.PPA");
    EXPECT_EQ(addIns.Get("Count"), Variant(1));
    EXPECT_EQ(again.Get("Name"), Variant(u"Morrick"));
    EXPECT_EQ(again.Get("FullName"), Variant(u"C:\\Kormel\\morrick.PPA"));
    EXPECT_EQ(again.Get("AutoLoad"), Variant(true)) << "an update keeps the entry's AutoLoad";
}

TEST_F(AddInStateTest, LoadedHoldsTheFileAndAutoLoadLastsEvenWhenPowerPointIsKilled) {
    {
        Instance first(OfficeApp::PowerPoint);
        const Variant addIn = first.AddIns().Call("Add", u"C:\\Tavilo\\Kormel\\Morrick.ppa");
        addIn.Put("AutoLoad", Variant(1));
        addIn.Put("Loaded", Variant(1));
        EXPECT_EQ(addIn.Get("Loaded"), Variant(true));
        EXPECT_FALSE(win::DeleteFile(kAddIn)) << "a loaded add-in is held";
        first.Kill();
        EXPECT_TRUE(win::FileExists(kAddIn));
    }
    {
        Instance second(OfficeApp::PowerPoint);  // loads what is to load at start
        const Variant addIn = second.AddIns().Call("item", u"Morrick");
        EXPECT_EQ(addIn.Get("Loaded"), Variant(true));
        EXPECT_FALSE(win::DeleteFile(kAddIn));
        addIn.Put("AutoLoad", Variant(0));
        addIn.Put("Loaded", Variant(0));
        EXPECT_TRUE(win::WriteWholeFile(
            kAddIn, office::state::BuildAddInFile(office::state::SuitePowerPointAddIn())))
            << "an add-in no longer loaded is let go of";
        second.Kill();  // as UnInstall leaves it: never told to quit
    }
    Instance third(OfficeApp::PowerPoint);
    const Variant addIn = third.AddIns().Item(1);
    EXPECT_EQ(addIn.Get("AutoLoad"), Variant(false));
    EXPECT_EQ(addIn.Get("Loaded"), Variant(false));
    EXPECT_TRUE(win::DeleteFile(kAddIn));
    EXPECT_EQ(ErrorOf([&] { addIn.Put("Loaded", Variant(1)); }), ole::DISP_E_EXCEPTION)
        << "a missing file cannot be loaded";
}

TEST_F(AddInStateTest, ExcelPerformsItsStartupAddInsLoadActionsOnAUserStartOnly) {
    const std::string folder = office::state::StartupFolder(OfficeApp::Excel, 11);
    ASSERT_FALSE(folder.empty());
    WriteAddIn(drives(), folder + "\\Grisbe.xla", office::state::SuiteExcelAddIn());
    const auto hasSuiteBar = [](Instance& excel) {
        return excel.state->FindBar(office::state::kSuiteCommandBar) != nullptr;
    };
    {
        Instance automation(OfficeApp::Excel, {.loadStartupFolder = false});
        EXPECT_FALSE(hasSuiteBar(automation));
        EXPECT_TRUE(automation.state->LoadedFiles().empty());
    }
    {
        Instance user(OfficeApp::Excel, {.loadStartupFolder = true});
        EXPECT_TRUE(hasSuiteBar(user));
        EXPECT_EQ(user.state->LoadedFiles(), std::vector<std::string>{folder + "\\Grisbe.xla"});
        const Variant menu = Variant(user.state->CommandBars()).Item(u"Worksheet Menu Bar");
        EXPECT_EQ(Controls(menu).back(), u"Tavilo");
        user.Quit();
    }
    Instance later(OfficeApp::Excel, {.loadStartupFolder = false});
    EXPECT_TRUE(hasSuiteBar(later)) << "the bar was saved when Excel quit";
}

}  // namespace

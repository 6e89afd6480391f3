// PowerPoint's add-in list and Excel's startup add-ins, through the stand-ins.
#include "StateTestSupport.h"
#include "office/excel/ExcelServer.h"
#include "office/powerpoint/PowerPointServer.h"
#include "win/Files.h"

namespace {

using namespace statetest;
using office::state::OfficeApp;

// The add-in file that SetUp writes to the temporary drive before each test.
constexpr char kAddIn[] = "C:\\Tavilo\\Kormel\\Morrick.ppa";

// Each test runs on a fresh temporary drive with the PowerPoint server registered and the suite's
// add-in written to kAddIn. TearDown unregisters both servers, Excel's included because one test
// registers it, so no registration outlives a test.
class AddInStateTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        office::powerpoint::RegisterPowerPointServer();
        WriteAddIn(drives(), kAddIn, office::state::SuitePowerPointAddIn());
    }
    void TearDown() override {
        ole::UnregisterServer("PowerPoint.Application");
        ole::UnregisterServer("Excel.Application");
        TempDriveTest::TearDown();
    }
    static Variant StartPowerPoint() { return ole::CreateOleObject("Powerpoint.Application"); }
};

// Add refuses a file that does not exist, and nothing is listed before Add. An entry takes the
// file's base name without extension, and item looks it up ignoring case, so MORRICK finds
// Morrick.
TEST_F(AddInStateTest, AddListsTheFileByItsBaseNameAndUpdatesAnEntryOfThatName) {
    const Variant powerPoint = StartPowerPoint();
    const Variant addIns = powerPoint.Get("Addins");
    EXPECT_EQ(ErrorOf([&] { addIns.Call("Add", u"C:\\Tavilo\\Kormel\\Missing.ppa"); }),
              ole::DISP_E_EXCEPTION);
    EXPECT_EQ(ErrorOf([&] { addIns.Call("item", u"Morrick"); }), ole::DISP_E_BADINDEX);

    const Variant added = addIns.Call("Add", u"C:\\Tavilo\\Kormel\\Morrick.ppa");
    EXPECT_EQ(added.Get("Name"), Variant(u"Morrick"));
    added.Put("AutoLoad", Variant(1));
    // AutoLoad set to the integer 1 reads back as the boolean true.
    EXPECT_EQ(addIns.Call("item", u"MORRICK").Get("AutoLoad"), Variant(true));

    // The same base name from another folder and in another case updates the existing entry. Count
    // stays 1, Name keeps its first spelling, FullName takes the new path, and AutoLoad is kept.
    WriteAddIn(drives(), "C:\\Kormel\\morrick.PPA", office::state::SuitePowerPointAddIn());
    const Variant again = addIns.Call("Add", u"C:\\Kormel\\morrick.PPA");
    EXPECT_EQ(addIns.Get("Count"), Variant(1));
    EXPECT_EQ(again.Get("Name"), Variant(u"Morrick"));
    EXPECT_EQ(again.Get("FullName"), Variant(u"C:\\Kormel\\morrick.PPA"));
    EXPECT_EQ(again.Get("AutoLoad"), Variant(true)) << "an update keeps the entry's AutoLoad";
    powerPoint.Call("Quit");
}

// Loaded keeps the file open, while AutoLoad is stored at once. PowerPoint is killed here rather
// than told to quit, and the next start still loads the add-in.
TEST_F(AddInStateTest, LoadedHoldsTheFileAndAutoLoadLastsEvenWhenPowerPointIsKilled) {
    Variant powerPoint = StartPowerPoint();
    Variant addIn = powerPoint.Get("Addins").Call("Add", u"C:\\Tavilo\\Kormel\\Morrick.ppa");
    addIn.Put("AutoLoad", Variant(1));
    addIn.Put("Loaded", Variant(1));
    EXPECT_EQ(addIn.Get("Loaded"), Variant(true));
    // DeleteFile failing shows the running instance holds the loaded file open.
    EXPECT_FALSE(win::DeleteFile(kAddIn)) << "a loaded add-in is held";
    KillInstances("POWERPNT.EXE");
    EXPECT_TRUE(win::FileExists(kAddIn));

    powerPoint = StartPowerPoint();  // loads what is to load at start
    addIn = powerPoint.Get("Addins").Call("item", u"Morrick");
    EXPECT_EQ(addIn.Get("Loaded"), Variant(true));
    EXPECT_FALSE(win::DeleteFile(kAddIn));
    // Both are turned off, so the next start neither loads nor holds the file; WriteWholeFile
    // succeeding right after shows the handle is already released.
    addIn.Put("AutoLoad", Variant(0));
    addIn.Put("Loaded", Variant(0));
    EXPECT_TRUE(win::WriteWholeFile(
        kAddIn, office::state::BuildAddInFile(office::state::SuitePowerPointAddIn())))
        << "an add-in no longer loaded is let go of";
    KillInstances("POWERPNT.EXE");  // as UnInstall leaves it: never told to quit

    powerPoint = StartPowerPoint();
    // Item is one-based, and 1 is the only entry.
    addIn = powerPoint.Get("Addins").Item(1);
    EXPECT_EQ(addIn.Get("AutoLoad"), Variant(false));
    EXPECT_EQ(addIn.Get("Loaded"), Variant(false));
    EXPECT_TRUE(win::DeleteFile(kAddIn));
    EXPECT_EQ(ErrorOf([&] { addIn.Put("Loaded", Variant(1)); }), ole::DISP_E_EXCEPTION)
        << "a missing file cannot be loaded";
    powerPoint.Call("Quit");
}

// Startup add-ins run their load actions only when the server is registered with userStart, so an
// automation start finds no suite bar. Once a user start has made it, the bar is saved on Quit and
// found by a later automation start.
TEST_F(AddInStateTest, ExcelPerformsItsStartupAddInsLoadActionsOnAUserStartOnly) {
    const std::string folder = office::state::StartupFolder(OfficeApp::Excel, 11);
    ASSERT_FALSE(folder.empty());
    WriteAddIn(drives(), folder + "\\Grisbe.xla", office::state::SuiteExcelAddIn());
    // Gives S_OK when the suite bar exists and DISP_E_BADINDEX when the lookup finds none.
    const auto suiteBarOf = [](const Variant& excel) {
        return ErrorOf([&] { excel.Get("CommandBars").Item(office::state::kSuiteCommandBar); });
    };

    office::excel::RegisterExcelServer();  // through automation
    Variant excel = ole::CreateOleObject("Excel.Application");
    // The reported startup path is the folder StartupFolder returned, converted to wide text.
    EXPECT_EQ(excel.Get("StartupPath"), Variant(win::Utf8ToWide(folder)));
    EXPECT_EQ(suiteBarOf(excel), ole::DISP_E_BADINDEX);
    excel.Call("Quit");

    office::excel::RegisterExcelServer({.userStart = true});
    excel = ole::CreateOleObject("Excel.Application");
    EXPECT_EQ(suiteBarOf(excel), ole::S_OK);
    EXPECT_EQ(excel.Get("Workbooks").Get("Count"), Variant(0)) << "add-ins are no workbooks";
    EXPECT_FALSE(win::DeleteFile(folder + "\\Grisbe.xla")) << "a loaded add-in is held";
    // The add-in's load action also appends a control to the worksheet menu bar, checked here as
    // its last control.
    EXPECT_EQ(Controls(excel.Get("CommandBars").Item(u"Worksheet Menu Bar")).back(), u"Tavilo");
    excel.Call("Quit");

    office::excel::RegisterExcelServer();
    excel = ole::CreateOleObject("Excel.Application");
    EXPECT_EQ(suiteBarOf(excel), ole::S_OK) << "the bar was saved when Excel quit";
    excel.Call("Quit");
}

}  // namespace

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "SmallOffice.h"
#include "ole/automation/Automation.h"
#include "setup/OfficeAddIns.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace {

using namespace setup_test;

class OfficeAddInsTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        RegisterSmallOffice();
        ASSERT_TRUE(win::ForceDirectories("C:\\Office\\Word\\Startup"));
        ASSERT_TRUE(win::ForceDirectories("C:\\Office\\Excel\\XLStart"));
        writeFile("C:\\Tavilo\\Kormel\\Fellan.dot", "new template");
        writeFile("C:\\Tavilo\\Kormel\\Grisbe.xla", "new workbook");
        writeFile("C:\\Tavilo\\Kormel\\Morrick.ppa", "add-in");
        ole::Journal().Start();
    }
    void TearDown() override {
        ole::Journal().Stop();
        EXPECT_EQ(RunningOffice(), 0) << "an Office instance was left running";
        UnregisterSmallOffice();
        TempDriveTest::TearDown();
    }
};

constexpr char kInstallDir[] = "C:\\Tavilo\\";

TEST_F(OfficeAddInsTest, WordGetsTheTemplateAndRunsItsMacroOnceInAFreshWord) {
    writeFile("C:\\Office\\Word\\Startup\\Fellan.dot", "old template");
    setup::InstallWord(true, kInstallDir);
    EXPECT_EQ(readFile("C:\\Office\\Word\\Startup\\Fellan.dot"), "new template");
    EXPECT_EQ(gState.toolBarsMade, 1);
    EXPECT_EQ(QuitsOf("WordApplication"), 2);  // the probe and the macro's Word both quit

    setup::InstallWord(true, kInstallDir);  // again: copied again, macro run again
    EXPECT_EQ(gState.toolBarsMade, 2);
}

TEST_F(OfficeAddInsTest, ExcelGetsTheWorkbookInItsStartupFolder) {
    writeFile("C:\\Office\\Excel\\XLStart\\Grisbe.xla", "old workbook");
    setup::InstallExcel(true, kInstallDir);
    EXPECT_EQ(readFile("C:\\Office\\Excel\\XLStart\\Grisbe.xla"), "new workbook");
    EXPECT_EQ(QuitsOf("ExcelApplication"), 1);
}

TEST_F(OfficeAddInsTest, PowerPointAddInIsAddedAndLoaded) {
    setup::InstallPoint(true, kInstallDir);
    ASSERT_EQ(gState.powerPointAddIns.count(u"Morrick"), 1u);
    const auto& addIn = gState.powerPointAddIns.at(u"Morrick");
    EXPECT_EQ(addIn.path, u"C:\\Tavilo\\Kormel\\Morrick.ppa");
    EXPECT_EQ(addIn.autoLoad, 1);
    EXPECT_EQ(addIn.loaded, 1);
    const auto puts = ole::Journal().Calls("AutoLoad", "AddIn");
    ASSERT_EQ(puts.size(), 1u);

    setup::InstallPoint(false, kInstallDir);
    EXPECT_EQ(gState.powerPointAddIns.at(u"Morrick").autoLoad, 0);
    EXPECT_EQ(gState.powerPointAddIns.at(u"Morrick").loaded, 0);
    EXPECT_EQ(QuitsOf("PowerPointApplication"), 2);
}

TEST_F(OfficeAddInsTest, PowerPointQuitsWhenTheAddInCannotBeAddedOrIsAbsent) {
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Morrick.ppa"));
    setup::InstallPoint(true, kInstallDir);
    EXPECT_TRUE(gState.powerPointAddIns.empty());
    setup::InstallPoint(false, kInstallDir);
    EXPECT_TRUE(gState.powerPointAddIns.empty());
    EXPECT_EQ(QuitsOf("PowerPointApplication"), 2);  // TearDown: nothing left running
}

TEST_F(OfficeAddInsTest, NothingHappensWithoutOfficeOrWithoutItsFiles) {
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::NotInstalled);
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    setup::InstallPoint(true, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Office\\Excel\\XLStart\\Grisbe.xla"));
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::Installed);

    // Office there, the add-in set missing: Word's macro finds no template and Word still quits.
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Fellan.dot"));
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Grisbe.xla"));
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    EXPECT_EQ(gState.toolBarsMade, 0);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Office\\Excel\\XLStart\\Grisbe.xla"));
}

TEST_F(OfficeAddInsTest, AnEmptyStartupFolderWritesNothingAtTheDriveRoot) {
    gState.wordStartup.clear();
    gState.excelStartup.clear();
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Grisbe.xla"));
    EXPECT_EQ(QuitsOf("WordApplication"), 2);
}

TEST_F(OfficeAddInsTest, RemovingFromWordAndExcelOnlyAsksForTheirFolders) {
    setup::InstallWord(false, kInstallDir);
    setup::InstallExcel(false, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_EQ(QuitsOf("WordApplication"), 1);
    EXPECT_TRUE(ole::Journal().Calls("Run").empty());
}

}  // namespace

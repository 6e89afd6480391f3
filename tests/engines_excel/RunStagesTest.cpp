// Excel workbooks through a whole run, with a fault at each stage of the engine:
// the file is "Error", its original is back in its place and in the Error folder.
#include <gtest/gtest.h>

#include "../app_run/RunTestSupport.h"
#include "ExcelEngineTestSupport.h"
#include "app/Run.h"
#include "win/Files.h"

namespace tavilo {
namespace {

using namespace testing;

class RunStagesTest : public ExcelEngineTest {
  protected:
    void SetUp() override {
        ExcelEngineTest::SetUp();
        SourceRoot = "c:\\docs\\";
        DestinationRoot = "result\\";
        ChosenFolder.clear();
        runHost.sourceKind = kKindNone;
        SourceKindSet = 0b100111;
        // Without option 5 a failed workbook is not saved at all.
        runHost.options[optSaveComplexFiles] = 0;
        runHost.options[optRepairOnOpen] = 0;
    }

    // The workbook the run finds at C:\docs\book.xls: the stub file on the drive,
    // the model served at its place in the backup tree.
    void PutRunWorkbook() {
        original = WorkbookFileStub();
        writeFile("C:\\docs\\book.xls", original);
        ServeWorkbook(BackupPath("docs\\book.xls"),
                      Book({Sheet(u"Một"), Sheet(u"Hai")},
                           {CellStory(1, 1, 1, {R(Codes("Vi\xd6t"), u".VnTime")}),
                            CellStory(2, 1, 1, {R(Codes("Vi\xd6t"), u".VnTime")})}));
    }

    OfficeProcessTurn turn;
    FakeRunHost runHost;
    std::string original;
};

TEST_F(RunStagesTest, AConvertedWorkbookIsSavedInPlaceAndItsOriginalBackedUp) {
    PutRunWorkbook();
    SelectFiles(runHost, {"c:\\docs\\book.xls"});
    RunConversion(runHost);
    EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 0}}));
    EXPECT_EQ(readFile("C:\\docs\\book.xls"), "saved");
    EXPECT_EQ(Saved("docs\\book.xls").stories[0].Text(), u"Việt");
    EXPECT_TRUE(readFile("C:\\NON_UNICODE_BACKUP\\docs\\book.xls") == original);
}

TEST_F(RunStagesTest, AFaultAtAnyStageLeavesTheOriginalInPlace) {
    const struct {
        const char* stage;
        std::vector<ole::FaultRule> rules;
    } cases[] = {
        {"Open", {{.className = "Workbooks", .member = "Open"}}},
        {"CountWorksheets", {{.className = "Worksheets", .member = "Count"}}},
        {"ActivateSheet", {{.className = "Worksheet", .member = "Activate"}}},
        // The first read of the areas selects them; the second counts their cells.
        {"AreaOfCells", {{.className = "Range", .member = "Areas", .nth = 2}}},
        {"SetRunFont", {{.className = "Font", .member = "Name", .kind = ole::InvokeKind::Put}}},
        {"ReadRun", {{.className = "Characters", .member = "Text", .kind = ole::InvokeKind::Get}}},
        // A single-font cell whose patch fails takes its whole text in one piece;
        // only when that fails too is the run left half done.
        {"PatchCell",
         {{.className = "Characters", .member = "Text", .kind = ole::InvokeKind::Put},
          {.className = "Range", .member = "FormulaR1C1"}}},
        {"SaveAs", {{.className = "Workbook", .member = "SaveAs"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        PutRunWorkbook();
        SelectFiles(runHost, {"c:\\docs\\book.xls"});
        runHost.fileResults.clear();
        for (const ole::FaultRule& rule : c.rules) ole::Faults().Add(rule);

        RunConversion(runHost);

        EXPECT_EQ(runHost.fileResults, (std::vector<SentMessage>{{0, 1}}));
        EXPECT_TRUE(readFile("C:\\docs\\book.xls") == original);
        EXPECT_TRUE(readFile("C:\\Error\\NON_UNICODE_BACKUP\\docs\\book.xls") == original);
        EXPECT_EQ(SplitCrLfLines(readFile("C:\\docs\\ZT_Log.log")).back(), "Error");
        ole::Faults().Clear();
    }
}

}  // namespace
}  // namespace tavilo

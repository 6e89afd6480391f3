// The engine's work with Excel and the workbook: start and settings, the restart
// after 50 workbooks, opening and saving, and the walk over the worksheets.
#include <gtest/gtest.h>

#include "../OwnProcesses.h"
#include "ExcelEngineTestSupport.h"
#include "engines/Task.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/ScriptedDialogs.h"

namespace tavilo {
namespace {

using namespace testing;
using ole::Variant;
using win::testing::OfficeProcessTurn;

// Tests the Excel engine by converting workbooks that sit in the backup tree through
// ConvertExcelFile and checking both the journal of automation calls and the saved cells.
// ole::Journal records calls only after Start(), so each test starts it just before the conversion
// it measures. ole::Faults makes chosen calls fail until Clear(). The tests also read and set
// shared globals around the calls: ConvertOptions, OfficeFileCounter, FileKind, TargetPath and
// progress. Together they cover Excel's settings, the Open and SaveAs arguments, the order of the
// sheet walk, hidden and failing sheets, restarts and refusals.
const std::u16string kTcvn3Viet = Codes("Vi\xd6t");

// One run of the legacy text in .VnTime at the given sheet, row and column. A converted cell reads
// back as the single run "Việt|Times New Roman", while an unconverted one keeps .VnTime.
office::Story LegacyCell(int sheet, int row, int column) {
    return CellStory(sheet, row, column, {R(kTcvn3Viet, u".VnTime")});
}

// Counts processes running under Excel's executable name, so the tests can tell whether a restart
// left two Excels or a refused one quit.
int ExcelProcesses() {
    return static_cast<int>(tavilo_test::OwnProcessesNamed(office::excel::kExcelExeName).size());
}

// Turns each argument into its Describe text so whole argument lists compare as strings, e.g. a
// 4-byte integer zero shows as "I4 0" and an omitted optional shows as "Missing".
std::vector<std::string> Described(const std::vector<Variant>& args) {
    std::vector<std::string> described;
    for (const Variant& arg : args) described.push_back(ole::Describe(arg));
    return described;
}

class WorkbookTest : public ExcelEngineTest {
  protected:
    // Converts the copy under the backup tree as an Excel file with an empty third argument and
    // returns the engine's true or false.
    bool Convert(const std::string& name) {
        return ConvertExcelFile(BackupPath(name), kFileExcel, "");
    }
};

TEST_F(WorkbookTest, SettingsOpenAndSaveAsAreCalledAsExcelExpectsThem) {
    PutWorkbook("book.xls", Book({Sheet(u"Trang1")}, {LegacyCell(1, 1, 1)}));
    ole::Journal().Start();
    ASSERT_TRUE(Convert("book.xls"));

    std::vector<std::string> settings;
    // Only property writes on Application are kept, in the order they were made. The last argument
    // of each write is the value written.
    for (const ole::JournalEntry& e : ole::Journal().Entries())
        if (e.className == "Application" && e.kind == ole::InvokeKind::Put)
            settings.push_back(e.member + "=" + ole::Describe(e.args.back()));
    EXPECT_EQ(settings, (std::vector<std::string>{"Visible=False", "ScreenUpdating=False",
                                                  "StatusBar=False", "DisplayAlerts=False"}));

    const auto open = ole::Journal().Calls("Open", "Workbooks");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(Described(open[0].args),
              (std::vector<std::string>{"\"c:\\non_unicode_backup\\book.xls\"", "I4 0", "True",
                                        "Missing", "\"\"", "\"\"", "Missing", "Missing", "Missing",
                                        "Missing", "Missing", "Missing", "Missing"}));
    // Repaired on open (the option's default): first saved as the temporary copy.
    const auto saveAs = ole::Journal().Calls("SaveAs", "Workbook");
    ASSERT_EQ(saveAs.size(), 2u);
    // Both SaveAs calls share every argument after the path; only the first argument differs,
    // temporary copy first, then the target.
    const std::vector<std::string> rest = {"I4 43", "\"\"",    "\"\"",  "False",   "False",
                                           "I4 1",  "Missing", "False", "Missing", "Missing"};
    std::vector<std::string> temp = {"\"c:\\windows\\temp\\Temp.xls\""},
                             target = {"\"c:\\book.xls\""};
    temp.insert(temp.end(), rest.begin(), rest.end());
    target.insert(target.end(), rest.begin(), rest.end());
    EXPECT_EQ(Described(saveAs[0].args), temp);
    EXPECT_EQ(Described(saveAs[1].args), target);
    EXPECT_EQ(TargetPath, "c:\\book.xls");
    // The counter of workbooks handled by this Excel reads 1 after the first conversion.
    EXPECT_EQ(OfficeFileCounter, 1);
}

TEST_F(WorkbookTest, WorksheetsAreWalkedFromTheLastWithProgressPerArea) {
    // Sheet 1 has two areas of text (A1 and C3), sheet 2 one.
    PutWorkbook("book.xls", Book({Sheet(u"Một"), Sheet(u"Hai")},
                                 {LegacyCell(1, 1, 1), LegacyCell(1, 3, 3), LegacyCell(2, 2, 2)}));
    ole::Journal().Start();
    ASSERT_TRUE(Convert("book.xls"));
    // Sheet 2 comes first. It sends 2+2*256 twice, once for itself and once for its one area, and
    // then 3. Sheet 1 follows with 2+256 three times for its two areas, then 3, and 4 ends the
    // list. So the second byte carries the sheet number.
    EXPECT_EQ(progress, (std::vector<win::LPARAM>{1, 2 + 2 * 256, 2 + 2 * 256, 3, 2 + 256, 2 + 256,
                                                  2 + 256, 3, 4}));
    for (const auto& [sheet, row, column] : {std::tuple{1, 1, 1}, {1, 3, 3}, {2, 2, 2}})
        EXPECT_EQ(RunsOf(SavedCell("book.xls", sheet, row, column)),
                  std::vector<std::string>{"Việt|Times New Roman"});
    // One font write per converted run, and one per sheet for all its cells.
    std::size_t fontWrites = 0;
    for (const ole::JournalEntry& e : ole::Journal().Calls("Name", "Font"))
        fontWrites += e.kind == ole::InvokeKind::Put;
    // Three converted runs plus one write for each of the two sheets gives 5.
    EXPECT_EQ(fontWrites, 3u + 2u);
}

TEST_F(WorkbookTest, HiddenSheetsKeepTheirTextAndFontsAndDoNotBlockTheSave) {
    // With firstHidden the first sheet is hidden too. Hidden sheets keep their .VnTime text while
    // the visible third sheet is converted, and the save still happens.
    for (const bool firstHidden : {false, true}) {
        SCOPED_TRACE(firstHidden);
        PutWorkbook("book.xls",
                    Book({Sheet(u"Một", firstHidden), Sheet(u"Ẩn", true), Sheet(u"Ba")},
                         {LegacyCell(1, 1, 1), LegacyCell(2, 1, 1), LegacyCell(3, 1, 1)}));
        ASSERT_TRUE(Convert("book.xls"));
        EXPECT_EQ(RunsOf(SavedCell("book.xls", 2, 1, 1)),
                  std::vector<std::string>{win::WideToUtf8(kTcvn3Viet) + "|.VnTime"});
        EXPECT_EQ(RunsOf(SavedCell("book.xls", 3, 1, 1)),
                  std::vector<std::string>{"Việt|Times New Roman"});
        EXPECT_EQ(SavedCell("book.xls", 1, 1, 1).runs[0].format.font,
                  firstHidden ? u".VnTime" : u"Times New Roman");
    }
}

TEST_F(WorkbookTest, ASheetWithoutTextIsNoFailure) {
    PutWorkbook("book.xls", Book({Sheet(u"Trống"), Sheet(u"Hai")}, {LegacyCell(2, 1, 1)}));
    EXPECT_TRUE(Convert("book.xls"));
    EXPECT_EQ(SavedCell("book.xls", 2, 1, 1).Text(), u"Việt");
}

TEST_F(WorkbookTest, AWorksheetThatFailsStopsTheWalkUnlessComplexFilesAreKeptGoing) {
    // Walked from the last sheet: the middle one cannot be activated.
    for (const std::uint8_t keepGoing : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(keepGoing));
        // ConvertOptions is shared state, so each pass sets it before converting.
        ConvertOptions[optSaveComplexFiles] = keepGoing;
        const std::string name = keepGoing ? "on.xls" : "off.xls";
        PutWorkbook(name, Book({Sheet(u"Một"), Sheet(u"Hai"), Sheet(u"Ba")},
                               {LegacyCell(1, 1, 1), LegacyCell(2, 1, 1), LegacyCell(3, 1, 1)}));
        // Since the walk starts from sheet 3, the second Activate is the one on sheet 2.
        ole::Faults().Add({.className = "Worksheet", .member = "Activate", .nth = 2});
        ole::Journal().Start();

        // Both passes report failure; only with keepGoing is the workbook still saved.
        EXPECT_FALSE(Convert(name));

        EXPECT_EQ(FileConverted, 0);
        ole::Faults().Clear();
        if (!keepGoing) {
            // The first sheet is never reached, and nothing is written.
            EXPECT_EQ(ole::Journal().Calls("Activate", "Worksheet").size(), 2u);
            EXPECT_FALSE(WasSaved(name));
            continue;
        }
        ASSERT_TRUE(WasSaved(name));
        for (const int sheet : {3, 1})
            EXPECT_EQ(RunsOf(SavedCell(name, sheet, 1, 1)),
                      std::vector<std::string>{"Việt|Times New Roman"});
        // The sheet that could not be activated keeps its legacy text.
        EXPECT_EQ(SavedCell(name, 2, 1, 1).Text(), kTcvn3Viet);
    }
}

TEST_F(WorkbookTest, WorkbooksOpenInExcelAreClosedUnsavedBeforeTheNextOpen) {
    PutWorkbook("a.xls", Book({Sheet(u"A")}, {LegacyCell(1, 1, 1)}));
    PutWorkbook("b.xls", Book({Sheet(u"B")}, {LegacyCell(1, 1, 1)}));
    PutWorkbook("c.xls", Book({Sheet(u"C")}, {LegacyCell(1, 1, 1)}));
    ASSERT_TRUE(Convert("a.xls"));
    // Two more workbooks come to be open in the engine's Excel.
    const Variant workbooks = ExcelApp().Get("Workbooks");
    // Opening b.xls in the engine's own Excel leaves two workbooks open before c.xls.
    workbooks.Call("Open", win::Utf8ToWide(BackupPath("b.xls")));
    ASSERT_EQ(workbooks.Get("Count"), Variant(2));
    ole::Journal().Start();
    ASSERT_TRUE(Convert("c.xls"));
    const auto closes = ole::Journal().Calls("Close", "Workbook");
    ASSERT_EQ(closes.size(), 2u);
    // Close is called with false as its first argument, so neither workbook's changes are saved.
    for (const auto& close : closes) EXPECT_EQ(close.args.at(0), Variant(false));
    EXPECT_EQ(workbooks.Get("Count"), Variant(1));
    EXPECT_EQ(ExcelApp().Get("ActiveWorkbook").Get("Name"), Variant(u"c.xls"));
}

TEST_F(WorkbookTest, RestartAfterFiftyWorkbooksStartsAnExcelOfItsOwn) {
    PutWorkbook("a.xls", Book({Sheet(u"A")}, {LegacyCell(1, 1, 1)}));
    PutWorkbook("b.xls", Book({Sheet(u"B")}, {LegacyCell(1, 1, 1)}));
    ASSERT_TRUE(Convert("a.xls"));
    const Variant first = ExcelApp();
    // Someone else's Excel, with a workbook of its own open.
    const Variant theirs = ole::CreateOleObject(kExcelProgId);
    theirs.Get("Workbooks").Call("Open", win::Utf8ToWide(BackupPath("a.xls")));
    // A counter of 50 makes this conversion restart Excel, and it then counts from 1 again.
    OfficeFileCounter = 50;
    ole::Journal().Start();

    ASSERT_TRUE(Convert("b.xls"));

    EXPECT_EQ(OfficeFileCounter, 1);
    // The old Excel's object is disconnected, while the other Excel keeps its workbook and its
    // process, leaving two Excel processes.
    EXPECT_EQ(ole::ErrorOf([&] { first.Get("Version"); }), ole::RPC_E_DISCONNECTED);
    EXPECT_EQ(theirs.Get("Workbooks").Get("Count"), Variant(1));
    EXPECT_EQ(ExcelProcesses(), 2);
    // The new Excel got the engine's settings.
    EXPECT_EQ(ExcelApp().Get("DisplayAlerts"), Variant(false));
    EXPECT_EQ(ole::Journal().Calls("StatusBar").front().args.back(), Variant(true));
    theirs.Call("Quit");
}

TEST_F(WorkbookTest, AnExcelThatWasEndedIsStartedAgain) {
    OfficeProcessTurn turn;
    PutWorkbook("a.xls", Book({Sheet(u"A")}, {LegacyCell(1, 1, 1)}));
    ASSERT_TRUE(Convert("a.xls"));
    KillProcessByName(office::excel::kExcelExeName);
    ASSERT_EQ(ExcelProcesses(), 0);
    // After Excel is killed, the conversion starts it again and the counter restarts at 1.
    EXPECT_TRUE(Convert("a.xls"));
    EXPECT_EQ(OfficeFileCounter, 1);
}

TEST_F(WorkbookTest, VersionsBelowEightAreRefusedWithAMessageEveryTime) {
    OfficeProcessTurn turn;
    PutWorkbook("a.xls", Book({Sheet(u"A")}, {LegacyCell(1, 1, 1)}));
    // A new registration leaves the running Excel alone: end it each time.
    for (const char16_t* version : {u"8.0", u"9.0", u"10.0", u"11.0"}) {
        KillProcessByName(office::excel::kExcelExeName);
        RegisterExcel(version);
        EXPECT_TRUE(Convert("a.xls")) << win::WideToUtf8(version);
    }
    KillProcessByName(office::excel::kExcelExeName);
    RegisterExcel(u"7.0");
    win::testing::ScriptedDialogs dialogs;
    // One OK answer is queued for each refusal, because every refused attempt shows the dialog
    // again.
    dialogs.answer(win::IDOK);
    dialogs.answer(win::IDOK);
    EXPECT_FALSE(Convert("a.xls"));
    EXPECT_FALSE(Convert("a.xls"));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].request.text, u"You must reinstall Excel ...!");
    EXPECT_EQ(dialogs.shown()[1].request.caption, u"Error COM Office");
    // The refused Excel was told to quit.
    EXPECT_EQ(ExcelProcesses(), 0);
}

TEST_F(WorkbookTest, FilesExcelMustNotOpenAreRefusedBeforeAnyOpen) {
    writeFile(BackupPath("text.xls"), "not a workbook");
    PutWorkbook("word.xls", Book({Sheet(u"A")}, {}));
    // With FileKind set to Word, word.xls fails the file check. text.xls and missing.xls fail it
    // as Excel files, so Workbooks.Open is never called and the counter stays 0.
    FileKind = kFileWord;  // the file check expects a Word document now
    ole::Journal().Start();
    EXPECT_FALSE(Convert("word.xls"));
    FileKind = kFileExcel;
    EXPECT_FALSE(Convert("text.xls"));
    EXPECT_FALSE(Convert("missing.xls"));
    EXPECT_TRUE(ole::Journal().Calls("Open", "Workbooks").empty());
    EXPECT_EQ(OfficeFileCounter, 0);
}

}  // namespace
}  // namespace tavilo

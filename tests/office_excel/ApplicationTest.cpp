/*
 * Tests the Excel application object that the fixture exposes as excel_, driving it through
 * automation calls. They cover its startup properties and process lifetime, how the Workbooks
 * collection opens, renumbers and closes books, the rules of Close and SaveAs, when a saved
 * workbook is read back, and sheet activation and selection. Each test opens books with the
 * fixture's Open, then checks saved_ for what was written and storedReads_ for whole-book reads.
 * ErrorOf turns a thrown automation error into its code, so refusals can be compared.
 */
#include <functional>

#include "../OwnProcesses.h"
#include "ExcelTestSupport.h"
#include "win/Processes.h"

namespace {

using namespace exceltest;

// A one-sheet workbook whose single cell story holds the given text; the tests use that text to
// tell workbooks apart.
office::Document OneCellBook(std::u16string text) {
    return Book({Sheet(u"Trang1")}, {CellStory(1, 1, 1, {R(std::move(text), u".VnTime")})});
}

// True while a process with Excel's executable name is found among the test's own processes.
bool ExcelInSnapshot() {
    return !tavilo_test::OwnProcessesNamed(office::excel::kExcelExeName).empty();
}

class ApplicationTest : public exceltest::ExcelTest {};

TEST_F(ApplicationTest, StartsHiddenWithAlertsAndRunsAsAProcessUntilQuit) {
    EXPECT_EQ(excel_.Get("Version"), Variant(u"11.0"));
    EXPECT_EQ(excel_.Get("Visible"), Variant(false));
    EXPECT_EQ(excel_.Get("DisplayAlerts"), Variant(true));
    EXPECT_NO_THROW(excel_.As(IID_Application));
    for (const char* name : {"Visible", "ScreenUpdating", "DisplayAlerts"}) {
        excel_.Put(name, false);
        EXPECT_EQ(excel_.Get(name), Variant(false)) << name;
    }
    excel_.Put("StatusBar", false);
    excel_.Put("StatusBar", true);
    EXPECT_EQ(excel_.Get("StatusBar"), Variant(true));
    // StatusBar takes booleans, but a number gives a type mismatch.
    EXPECT_EQ(ErrorOf([&] { excel_.Put("StatusBar", 3); }), ole::DISP_E_TYPEMISMATCH);

    // The collection is taken before Quit, so the call after Quit shows that objects obtained
    // earlier are disconnected once the process has ended.
    const Variant workbooks = excel_.Get("Workbooks");
    EXPECT_TRUE(ExcelInSnapshot());
    excel_.Call("Quit");
    EXPECT_FALSE(ExcelInSnapshot());
    EXPECT_EQ(ErrorOf([&] { workbooks.Get("Count"); }), ole::RPC_E_DISCONNECTED);
}

TEST_F(ApplicationTest, MembersOfTheActiveWorkbookRaiseWhileNoneIsOpen) {
    EXPECT_EQ(excel_.Get("Workbooks").Get(0x76), Variant(0));
    for (const char* member : {"ActiveWorkbook", "ActiveSheet", "ActiveCell", "Selection", "Cells",
                               "Sheets", "Worksheets"})
        EXPECT_EQ(ErrorOf([&] { excel_.Get(member); }), kExcelError) << member;
    // Range raises too while no workbook is open.
    EXPECT_EQ(ErrorOf([&] { excel_.Get("Range", u"A1"); }), kExcelError);
}

TEST_F(ApplicationTest, OpenActivatesAndCloseRenumbers) {
    const Variant workbooks = excel_.Get("Workbooks");
    // Each opened book becomes active, so c.xls, opened last, is active and its cell holds its own
    // path.
    for (const char16_t* name : {u"C:\\a.xls", u"C:\\b.xls", u"C:\\c.xls"})
        Open(name, OneCellBook(name));
    ASSERT_EQ(workbooks.Get("Count"), Variant(3));
    EXPECT_EQ(excel_.Get("ActiveWorkbook").Get("Name"), Variant(u"c.xls"));
    EXPECT_EQ(excel_.Get("ActiveCell").Get("Value"), Variant(u"C:\\c.xls"));
    // Item by name ignores case.
    EXPECT_EQ(workbooks.Item(u"B.XLS").Get("FullName"), Variant(u"C:\\b.xls"));
    EXPECT_EQ(workbooks.Get(0xAA, 2).Get("Name"), Variant(u"b.xls"));

    // Closing by rising index skips every second workbook, as the items move down.
    const Variant first = workbooks.Item(1);
    const Variant cell = excel_.Get("Range", u"A1");
    excel_.Put("DisplayAlerts", false);
    // Count is read again on every pass. At i=1, a.xls closes (count 2, b.xls moves to 1, c.xls to
    // 2). At i=2, c.xls closes (count 1). At i=3 the loop stops with only b.xls left.
    for (int i = 1; i <= workbooks.Get("Count").ToInt32(); ++i)
        workbooks.Item(i).Call("Close", false);
    ASSERT_EQ(workbooks.Get("Count"), Variant(1));
    EXPECT_EQ(workbooks.Item(1).Get("Name"), Variant(u"b.xls"));
    EXPECT_EQ(excel_.Get("ActiveWorkbook").Get("Name"), Variant(u"b.xls"));
    // A workbook and a range taken before the closes raise object-deleted afterwards.
    EXPECT_EQ(ErrorOf([&] { first.Get("Name"); }), ole::E_OBJECT_DELETED);
    EXPECT_EQ(ErrorOf([&] { cell.Get("Value"); }), ole::E_OBJECT_DELETED);
    EXPECT_EQ(ErrorOf([&] { workbooks.Item(2); }), ole::DISP_E_BADINDEX);

    EXPECT_EQ(ErrorOf([&] { Open(u"C:\\missing.xls", {}); }), kExcelError);
    // The entry the failed open left in books_ is removed before the next attempt; the count stays
    // 1 after both failures.
    books_.erase(u"C:\\missing.xls");
    EXPECT_EQ(ErrorOf([&] { workbooks.Call("Open", u"C:\\none.xls"); }), kExcelError);
    EXPECT_EQ(workbooks.Get("Count"), Variant(1));
}

TEST_F(ApplicationTest, CloseSavesOnlyWhenAskedAndRefusesToPromptForChanges) {
    Variant book = Open(u"C:\\a.xls", OneCellBook(u"abc"));
    excel_.Get("ActiveCell").Put("Value", u"xyz");
    // With alerts on, closing a changed workbook would ask; nobody can answer.
    EXPECT_EQ(ErrorOf([&] { book.Call("Close"); }), kExcelError);
    // Closing with true saves under the workbook's own path.
    book.Call("Close", true);
    ASSERT_EQ(saved_.count(u"C:\\a.xls"), 1u);
    EXPECT_EQ(saved_[u"C:\\a.xls"].stories[0].Text(), u"xyz");

    book = Open(u"C:\\a.xls", OneCellBook(u"abc"));
    excel_.Get("ActiveCell").Put("Value", u"changed");
    excel_.Put("DisplayAlerts", false);
    book.Call("Close");  // the default answer: not saved
    EXPECT_EQ(saved_[u"C:\\a.xls"].stories[0].Text(), u"xyz");
    EXPECT_EQ(excel_.Get("Workbooks").Get("Count"), Variant(0));
}

TEST_F(ApplicationTest, SaveAsWritesTheExcel97FormatOnly) {
    const Variant book = Open(u"C:\\in.xls", OneCellBook(u"abc"));
    const Variant missing = Variant::Missing();
    auto saveAs = [&](const char16_t* path, int format) {
        book.Call("SaveAs", path, format, u"", u"", false, false, 1, missing, false, missing,
                  missing);
    };
    // Opened read-only: not under its own name.
    EXPECT_EQ(ErrorOf([&] { saveAs(u"c:\\IN.xls", 43); }), kExcelError);
    // A name ending in .xlsx with format 51 is refused as well; 43 and -4143 are the formats that
    // succeed below.
    EXPECT_EQ(ErrorOf([&] { saveAs(u"C:\\out.xlsx", 51); }), kExcelError);
    EXPECT_TRUE(saved_.empty());
    saveAs(u"C:\\Temp.xls", 43);
    // A successful SaveAs renames the workbook, so FullName follows the new path.
    EXPECT_EQ(book.Get("FullName"), Variant(u"C:\\Temp.xls"));
    saveAs(u"C:\\out.xls", -4143);
    // Two saves are recorded and the two refused calls wrote nothing; after the last save, Saved
    // is true.
    EXPECT_EQ(saved_.size(), 2u);
    EXPECT_EQ(saved_[u"C:\\out.xls"].stories[0].Text(), u"abc");
    EXPECT_EQ(book.Get("Saved"), Variant(true));
}

TEST_F(ApplicationTest, ASavedWorkbookIsReadBackOnceWhenNextUsed) {
    const Variant book = Open(u"C:\\in.xls", OneCellBook(u"abc"));
    excel_.Get("ActiveCell").Put("Value", u"xyz");
    book.Call("SaveAs", u"C:\\out.xls", 43);
    book.Call("Close", false);
    EXPECT_EQ(storedReads_, 0);  // saved and closed: no read of the whole workbook

    const Variant again = Open(u"C:\\in.xls", OneCellBook(u"abc"));
    again.Call("SaveAs", u"C:\\out.xls", 43);
    EXPECT_EQ(again.Get("Name"), Variant(u"out.xls"));
    EXPECT_EQ(storedReads_, 0);
    // After a SaveAs, the first cell read loads the whole book back once (count 1). Writing a cell
    // and saving again cause no read, but the next read does (count 2).
    EXPECT_EQ(excel_.Get("ActiveCell").Get("Value"), Variant(u"abc"));
    EXPECT_EQ(storedReads_, 1);
    excel_.Get("ActiveCell").Put("Value", u"new");
    again.Call("SaveAs", u"C:\\out2.xls", 43);
    EXPECT_EQ(storedReads_, 1);
    EXPECT_EQ(saved_[u"C:\\out2.xls"].stories[0].Text(), u"new");
    EXPECT_EQ(excel_.Get("ActiveCell").Get("Value"), Variant(u"new"));
    EXPECT_EQ(storedReads_, 2);
}

TEST_F(ApplicationTest, SheetsWorksheetsAndHiddenSheets) {
    Open(u"C:\\a.xls",
         Book({Sheet(u"Một"), Sheet(u"Ẩn", true), Sheet(u"Ba")},
              {CellStory(1, 1, 1, {R(u"x", u"Arial")}), CellStory(3, 2, 2, {R(u"y", u"Arial")})}));
    const Variant worksheets = excel_.Get("Worksheets");
    ASSERT_EQ(worksheets.Get(0x76), Variant(3));
    EXPECT_EQ(excel_.Get("Sheets").Get("Count"), Variant(3));
    EXPECT_EQ(worksheets.Item(u"ba").Get("Index"), Variant(3));
    EXPECT_NO_THROW(worksheets.Item(1).As(IID_Worksheet));

    // The hidden second sheet cannot be activated, so the first sheet stays active.
    EXPECT_EQ(ErrorOf([&] { worksheets.Item(2).Call("Activate"); }), kExcelError);
    EXPECT_EQ(excel_.Get("ActiveSheet").Get("Name"), Variant(u"Một"));
    EXPECT_EQ(worksheets.Item(2).Get("Visible"), Variant(0));

    // A range selects only on the active sheet; every sheet keeps its own selection.
    const Variant b2 = worksheets.Item(3).Get("Range", u"B2");
    // The call raises on a range of the inactive third sheet. Once that sheet is active, the same
    // call succeeds and makes B2, holding y, the active cell.
    EXPECT_EQ(ErrorOf([&] { b2.Call(0xEB); }), kExcelError);
    excel_.Get("Range", u"A1:C3").Call("Select");
    worksheets.Item(3).Call("Activate");
    b2.Call(0xEB);
    EXPECT_EQ(excel_.Get("ActiveCell").Get("Value"), Variant(u"y"));
    worksheets.Item(1).Call("Activate");
    // Going back to the first sheet restores its A1:C3 selection of 9 cells, with A1 and its x as
    // the active cell.
    EXPECT_EQ(excel_.Get("Selection").Get("Count"), Variant(9));
    EXPECT_EQ(excel_.Get("ActiveCell").Get("Value"), Variant(u"x"));
    // The third sheet's only cell story is at B2, so its used range begins at row 2.
    EXPECT_EQ(worksheets.Item(3).Get("UsedRange").Get("Row"), Variant(2));
}

}  // namespace

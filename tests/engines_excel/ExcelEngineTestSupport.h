// The Excel engine against the stand-in Excel over workbooks built in memory: a
// fixture that serves them at paths in the backup tree and keeps what is saved.
//
//   PutWorkbook("book.xls", Book({Sheet(u"Trang1")}, {CellStory(1, 1, 1, {R(..)})}));
//   EXPECT_TRUE(ConvertExcelFile(BackupPath("book.xls"), kFileExcel, ""));
//   EXPECT_EQ(Saved("book.xls").stories[0].Text(), u"Việt");
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../engines_text/EngineTestState.h"
#include "../office_excel/ExcelTestSupport.h"
#include "conversion/VarConst.h"
#include "engines/UEEngine.h"
#include "ole/automation/Automation.h"
#include "win/Messages.h"

namespace tavilo::testing {

using exceltest::Book;
using exceltest::CellStory;
using exceltest::R;
using exceltest::Sheet;

// Legacy text as 8-bit codes, each byte the character of the same value.
std::u16string Codes(std::string_view bytes);

// A compound file that the Office file check takes for a workbook: what lies at
// the workbook's path on the drive; its contents come from the fixture.
std::string WorkbookFileStub();

class ExcelEngineTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the workbook at name in the backup tree (a stub file on the drive,
    // the model for the stand-in); gives the path the engine is called with.
    std::string PutWorkbook(const std::string& name, office::Document book);
    // Registers the stand-in Excel again, reporting this version.
    void RegisterExcel(std::u16string version);
    // Serves the workbook at path without putting a file there.
    void ServeWorkbook(const std::string& path, office::Document book);
    static std::string BackupPath(const std::string& name) { return kBackupRoot + name; }
    // What was saved at the drive root under name (fails the test when nothing was).
    const office::Document& Saved(const std::string& name);
    bool WasSaved(const std::string& name) const;

    // The story of a cell of the saved workbook (fails the test when there is none).
    const office::Story& SavedCell(const std::string& name, int sheet, int row, int column);

    // Every WM_CONVERT_PROGRESS second parameter the engine sent.
    std::vector<win::LPARAM> progress;

  private:
    std::map<std::u16string, office::Document> books_;
    std::map<std::u16string, office::Document> saved_;
    win::HWND progressWindow_ = 0;
};

// The text of every run of a story, with its font: "Việt|Times New Roman" ...
std::vector<std::string> RunsOf(const office::Story& story);

}  // namespace tavilo::testing

/*
 * Runs the Excel engine against workbooks kept in memory instead of real files. SetUp registers an
 * Excel server. Its open callback looks the path up in books_ by its lower-cased form. Its save
 * callback copies the edited document into saved_ and writes a placeholder file at the target.
 * PutWorkbook and ServeWorkbook fill books_, and Saved, WasSaved and SavedCell read saved_, so a
 * test calls PutWorkbook before converting and reads the result afterwards. A window registered in
 * SetUp and removed in TearDown collects progress messages into the progress vector.
 */
#include "ExcelEngineTestSupport.h"

#include "conversion/FontList.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace tavilo::testing {

// Each byte is read as unsigned before widening, so byte 0xD6 becomes U+00D6 and not a
// sign-extended value.
std::u16string Codes(std::string_view bytes) {
    std::u16string text;
    for (unsigned char c : bytes) text += static_cast<char16_t>(c);
    return text;
}

void ExcelEngineTest::SetUp() {
    EngineTest::SetUp();
    FileKind = kFileExcel;
    OfficeFileCounter = 0;
    FileConverted = 0;
    ClearFontList();
    // The temporary folder is fixed so that engine paths do not depend on the machine.
    TempFolder = "c:\\windows\\temp\\";
    RegisterExcel(u"11.0");
    // Records only the lParam of WM_CONVERT_PROGRESS and answers 0 to every message.
    progressWindow_ = win::RegisterWindow([this](unsigned msg, win::WPARAM, win::LPARAM lParam) {
        if (msg == WM_CONVERT_PROGRESS) progress.push_back(lParam);
        return win::LRESULT{0};
    });
    ProgressWindow = progressWindow_;
}

void ExcelEngineTest::TearDown() {
    // Every instance ends with the class, the engine's Excel included.
    ole::UnregisterServer(kExcelProgId);
    ole::Faults().Clear();
    ole::Journal().Stop();
    ole::Journal().Clear();
    win::UnregisterWindow(progressWindow_);
    ProgressWindow = 0;
    EngineTest::TearDown();
}

void ExcelEngineTest::RegisterExcel(std::u16string version) {
    office::excel::RegisterExcelServer(
        {.version = std::move(version), .open = [this](const std::u16string& path) {
             // The path is lower-cased before the lookup, so the case of the path the engine opens
             // does not matter. An unknown path throws, which makes the open itself fail.
             const auto found = books_.find(win::LowerCase(path));
             if (found == books_.end()) throw std::runtime_error("no such workbook");
             return office::excel::OpenedWorkbook{
                 found->second, [this](const office::Document& edited, const std::u16string& to) {
                     // The save is keyed by the lower-cased target. Saved and WasSaved build their
                     // key as "c:\\" plus a lower-cased name, so only saves at the drive root are
                     // found.
                     saved_[win::LowerCase(to)] = edited;
                     // The run looks for a file at the target.
                     EXPECT_TRUE(win::WriteWholeFile(win::WideToUtf8(to), "saved"));
                     // Reopening the saved workbook returns a copy of the edited document captured
                     // at save time.
                     return [edited] { return edited; };
                 }};
         }});
}

std::string ExcelEngineTest::PutWorkbook(const std::string& name, office::Document book) {
    const std::string path = BackupPath(name);
    // Writes the stub file first so that the file check on the path succeeds, then serves the
    // model under the same path.
    writeFile(path, WorkbookFileStub());
    ServeWorkbook(path, std::move(book));
    return path;
}

void ExcelEngineTest::ServeWorkbook(const std::string& path, office::Document book) {
    books_[win::LowerCase(win::Utf8ToWide(path))] = std::move(book);
}

bool ExcelEngineTest::WasSaved(const std::string& name) const {
    return saved_.count(win::Utf8ToWide(win::LowerCase("c:\\" + name))) != 0;
}

const office::Document& ExcelEngineTest::Saved(const std::string& name) {
    // A shared empty document lets callers hold a reference when nothing was saved. ADD_FAILURE is
    // non-fatal, so the test goes on and fails at its own expectations too.
    static const office::Document none;
    const auto found = saved_.find(win::Utf8ToWide(win::LowerCase("c:\\" + name)));
    if (found == saved_.end()) {
        ADD_FAILURE() << name << " was not saved";
        return none;
    }
    return found->second;
}

const office::Story& ExcelEngineTest::SavedCell(const std::string& name, int sheet, int row,
                                                int column) {
    static const office::Story none;
    // Returns the first cell story that matches sheet, row and column, and falls back to the
    // shared empty story after recording a failure.
    for (const office::Story& story : Saved(name).stories)
        if (story.kind == office::StoryKind::Cell && story.container == sheet && story.row == row &&
            story.column == column)
            return story;
    ADD_FAILURE() << "no cell " << sheet << "/" << row << "/" << column;
    return none;
}

std::vector<std::string> RunsOf(const office::Story& story) {
    std::vector<std::string> runs;
    for (const office::Run& run : story.runs)
        runs.push_back(win::WideToUtf8(run.text) + "|" + win::WideToUtf8(run.format.font));
    return runs;
}

}  // namespace tavilo::testing

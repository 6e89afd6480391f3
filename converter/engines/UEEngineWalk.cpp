// The Excel engine's entry and its walk over the worksheets of a workbook.
#include "conversion/VarConst.h"
#include "engines/UEEngine.h"
#include "win/CodePage.h"
#include "win/Messages.h"

namespace tavilo {

std::int32_t SelectedAreaCount = 0;

namespace {

constexpr ole::DispId kRangeSelect = 0xEB;
constexpr ole::DispId kRangeSpecialCells = 0x19A;
constexpr ole::DispId kRangeAreas = 0x238;
constexpr ole::DispId kRangeCount = 0x76;
// SpecialCells(xlCellTypeConstants, xlTextValues): cells holding a text constant.
constexpr std::int32_t kCellTypeConstants = 2;
constexpr std::int32_t kTextValues = 2;

enum ExcelStage : std::int32_t { StageOpened = 1, StageCells = 2, StageShapes = 3, StageDone = 4 };

void SendProgress(std::int32_t value) {
    win::SendMessage(ProgressWindow, WM_CONVERT_PROGRESS, 0, value);
}

std::int32_t StageProgress(ExcelStage stage, std::int32_t count) {
    return stage + 256 * count;
}

}  // namespace

bool ConvertExcelFile(const std::string& path, std::uint8_t fileKind, const std::string& password) {
    FileConverted = OpenExcelWorkbook(win::PathToWide(path), win::Utf8ToWide(password)) ? 1 : 0;
    if (!FileConverted) return false;
    bool result = false;
    try {
        SendProgress(StageProgress(StageOpened, 0));
        const std::int32_t count = ExcelApp().Get("Worksheets").Get("Count").ToInt32();
        for (std::int32_t i = count; i >= 1; --i) {
            if (ConvertWorksheet(i)) continue;
            FileConverted = 0;
            if (!ConvertOptions[optSaveComplexFiles]) break;
        }
        SendProgress(StageProgress(StageDone, 0));
        result = FileConverted != 0;
        if (ConvertOptions[optSaveComplexFiles] || FileConverted) SaveExcelWorkbook(fileKind);
    } catch (...) {
        // The walk ends here without a save.
    }
    return result;
}

bool ConvertWorksheet(int index) {
    try {
        const ole::Variant sheet =
            ExcelApp().Get("Worksheets").Get("Item", index).As(IID_ExcelWorksheet);
        // A hidden sheet cannot be activated; it keeps its text, as the save keeps
        // its fonts.
        if (IsHiddenSheet(sheet)) return true;
        sheet.Call("Activate");
        const std::int32_t progress = StageProgress(StageCells, index);
        SendProgress(progress);
        if (SelectSheetTextCells()) ConvertSelectedAreas(progress);
        SendProgress(StageProgress(StageShapes, 0));
        ConvertSheetShapes();
        ConvertPageSetupTexts(index);
        return true;
    } catch (...) {
        return false;
    }
}

bool SelectSheetTextCells() {
    try {
        const ole::Variant& app = ExcelApp();
        // From a single cell, SpecialCells searches the whole sheet.
        app.Get("Range", std::u16string(u"A1"), ole::Variant::Missing())
            .As(IID_ExcelRange)
            .Call(kRangeSelect);
        app.Get("Selection")
            .As(IID_ExcelRange)
            .Call(kRangeSpecialCells, kCellTypeConstants, kTextValues)
            .Call(kRangeSelect);
        SelectedAreaCount =
            app.Get("Selection").As(IID_ExcelRange).Get(kRangeAreas).Get(kRangeCount).ToInt32();
        return true;
    } catch (...) {
        // No text constant on the sheet: no cell pass, and no failure.
        SelectedAreaCount = 0;
        return false;
    }
}

void ConvertSelectedAreas(std::int32_t progress) {
    ole::Variant selection;
    try {
        selection = ExcelApp().Get("Selection");
    } catch (...) {
        return;
    }
    for (std::int32_t a = 1; a <= SelectedAreaCount; ++a) {
        SendProgress(progress);
        // Not guarded: a count that cannot be read fails the worksheet.
        const std::int32_t cells = selection.Get("Areas", a).Get("Cells").Get("Count").ToInt32();
        for (std::int32_t k = 1; k <= cells; ++k) {
            try {
                selection.Get("Areas", a).Get("Cells").Item(k).Call("Activate");
                ConvertActiveCell();
            } catch (...) {
                // This cell is skipped.
            }
        }
    }
}

}  // namespace tavilo

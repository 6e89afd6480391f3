// The Excel engine: converts one Excel workbook in place by driving Excel
// through automation.
//
// Excel is started once and kept running between files (restarted after every
// 50 workbooks). A workbook is opened read-only; its visible worksheets are
// converted from the last to the first, each in three passes: the cells that
// hold text constants, the shapes of the drawing layer (text shapes and
// WordArt) and the six page-setup header and footer texts. Every cell of every
// visible worksheet is then set to the Unicode font and the workbook is saved
// at the target path in the Excel 97 and 95 workbook format (43).
//
// Text is converted run by run: a run of characters in one legacy font is read
// in chunks of 255 characters, converted once, set to the Unicode font, and then
// only the characters the conversion changed are rewritten. A run that cannot be
// converted in full fails the file, so a partly converted workbook is never
// reported as converted. No automation error leaves the engine.
//
// Positions are 1-based, as Excel's Characters(Start, Length) counts them.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/CodeTables.h"
#include "ole/automation/Guid.h"
#include "ole/automation/ServerComponent.h"
#include "ole/automation/Variant.h"

namespace tavilo {

// ---- Excel application and workbook (UEEngine.cpp) --------------------------

inline constexpr char kExcelProgId[] = "Excel.Application";

// Interfaces of the Excel type library the engine asks objects for.
inline constexpr ole::Guid IID_ExcelApplication =
    ole::Guid::Of("{000208D5-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_ExcelWorksheet =
    ole::Guid::Of("{000208D8-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_ExcelRange = ole::Guid::Of("{00020846-0000-0000-C000-000000000046}");

// The two server components, created by every successful StartExcel (the ones
// they replace are released; the application component quits its Excel then).
// Null until the first start.
extern ole::ServerComponent* ExcelApplication;  // AutoQuit, connected to the started Excel
extern ole::ServerComponent* ExcelWorkbook;     // connected to the workbook of every open

// The application object the engine works on. Raises when no Excel was started
// or the component was disconnected: the engine never lets the component find an
// Excel by itself, which could be someone else's.
const ole::Variant& ExcelApp();

// Creates a new Excel, checks its version (8.0 or later; older ones are refused
// with a message box and told to quit), creates both components, applies the
// settings and resets OfficeFileCounter. False on any failure.
bool StartExcel();
// Visible, ScreenUpdating, StatusBar and DisplayAlerts, all False.
void ApplyExcelSettings();
// Closes the connected workbook unsaved and lets Excel quit; errors are ignored.
void RestartExcel();
// Closes the workbooks open in Excel (starting Excel when none answers), checks
// the file and opens it read-only; with repair on open, saves it once as the
// temporary copy. Counts the file. False when nothing was opened.
bool OpenExcelWorkbook(const ole::Variant& fileName, const ole::Variant& password);
// Sets every cell of every visible worksheet to UnicodeFontName, activates the
// first visible worksheet and saves at the target path of CurrentPath.
bool SaveExcelWorkbook(std::uint8_t fileKind);

// Whether the worksheet is hidden or very hidden: such a sheet cannot be
// activated, so the walk and the save's re-font leave it as it is.
bool IsHiddenSheet(const ole::Variant& sheet);

// ---- cell and shape text runs (UEEngineText.cpp) ----------------------------

// Characters read from a cell or shape per call.
inline constexpr int kExcelReadChunk = 255;

// Converts the application's ActiveCell; every error is swallowed.
void ConvertActiveCell();
// Converts the text of a selected text shape (late-bound calls on sel).
void ConvertSelectionText(const ole::Variant& sel);

// Characters start..stop of a cell or shape, read in chunks of 255 with no read
// of length 0. Raises when a read fails or gives fewer characters than asked:
// a run read only in part is never converted.
std::u16string ReadCellChars(int start, int stop);
std::u16string ReadObjectChars(const ole::Variant& obj, int start, int stop);

// ---- shapes, WordArt and page-setup texts (UEEngineShapes.cpp) --------------

// Text shape types as Excel's Shape.Type gives them.
inline constexpr int kShapeAuto = 1;
inline constexpr int kShapeCallout = 2;
inline constexpr int kShapeGroup = 6;
inline constexpr int kShapeTextEffect = 15;
inline constexpr int kShapeTextBox = 17;

// The longest header or footer text Excel keeps.
inline constexpr std::size_t kMaxHeaderFooterText = 255;

void ConvertSheetShapes();
void UngroupSheetShapes();
void ConvertExcelShape(const ole::Variant& shape);
void ConvertExcelWordArt(const ole::Variant& shape);
void ConvertPageSetupTexts(int index);
// One header or footer text: converted through its first font code when that
// names a legacy font, else returned unchanged.
std::u16string ConvertHeaderFooterText(const std::u16string& text);
// The font name of the first font code (&"name,style"), which in text is
// replaced by "%s"; empty, with text unchanged, when there is no font code.
std::string ExtractHeaderFontName(std::u16string& text);
// The text after the font code's closing quotation mark; head keeps the text up
// to that mark with "%s" appended.
std::u16string SplitHeaderText(std::u16string& head);
std::u16string FormatHeaderText(std::u16string head, const std::string& fontName, CodeKind kind);

// ---- worksheet walk and engine entry (UEEngineWalk.cpp) ---------------------

// Areas of the current worksheet's selection of text cells; 0 when none.
extern std::int32_t SelectedAreaCount;

// Converts the workbook at path (in the backup tree) and saves it at its
// target; true when every worksheet was converted in full and the workbook was
// handed to the save.
bool ConvertExcelFile(const std::string& path, std::uint8_t fileKind, const std::string& password);
bool ConvertWorksheet(int index);
bool SelectSheetTextCells();
void ConvertSelectedAreas(std::int32_t progress);

}  // namespace tavilo

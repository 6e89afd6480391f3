// The Excel engine's work with the Excel application: start, settings, restart,
// opening the workbook and saving it.
#include "engines/UEEngine.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "conversion/VarConst.h"
#include "ole/automation/OleException.h"
#include "ole/automation/Servers.h"
#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Files.h"

namespace tavilo {

ole::ServerComponent* ExcelApplication = nullptr;
ole::ServerComponent* ExcelWorkbook = nullptr;

namespace {

// Excel restarts before the workbook after this many.
constexpr std::int32_t kFilesPerExcel = 50;
constexpr double kOldestExcel = 8.0;
constexpr std::int32_t kExcel97Workbook = 43;
constexpr std::int32_t kNoAccessChange = 1;

// Dispatch identifiers of the Range members the save uses.
constexpr ole::DispId kRangeSelect = 0xEB;
constexpr ole::DispId kRangeFont = 0x92;
constexpr ole::DispId kRangeItem = 0xAA;
constexpr ole::DispId kFontName = 0x6E;

// The leading number of a version text ("11.0", "9.0 SR-1").
double LeadingNumber(std::u16string_view text) {
    std::string digits;
    for (char16_t c : text) {
        if ((c < u'0' || c > u'9') && c != u'.') break;
        digits += static_cast<char>(c);
    }
    std::size_t used = 0;
    const double number = digits.empty() ? 0 : std::stod(digits, &used);
    if (used == 0) throw std::invalid_argument("no version number");
    return number;
}

// Replaces *slot with fresh, releasing what it held.
void Replace(ole::ServerComponent*& slot, ole::ServerComponent* fresh) {
    delete std::exchange(slot, fresh);
}

// Closes every open workbook without saving, each close on its own; from the
// last to the first, since closing one renumbers those after it.
void CloseOpenWorkbooks() {
    const ole::Variant workbooks = ExcelApp().Get("Workbooks");
    for (std::int32_t i = workbooks.Get("Count").ToInt32(); i >= 1; --i) {
        try {
            workbooks.Get("Item", i).Call("Close", false, ole::Variant::Missing(),
                                          ole::Variant::Missing());
        } catch (...) {
            // One workbook that will not close does not keep the others open.
        }
    }
}

// The workbook the component was connected to at the last open. It never finds
// a workbook by itself.
const ole::Variant& ConnectedWorkbook() {
    if (!ExcelWorkbook || !ExcelWorkbook->Connected())
        ole::RaiseOle(ole::E_POINTER, u"Tavilo", u"No workbook is open.");
    return ExcelWorkbook->DefaultInterface();
}

void SaveWorkbookAs(const std::string& path) {
    ConnectedWorkbook().Call("SaveAs", win::PathToWide(path), kExcel97Workbook, std::u16string(),
                             std::u16string(), false, false, kNoAccessChange,
                             ole::Variant::Missing(), false, ole::Variant::Missing(),
                             ole::Variant::Missing());
}

// Every cell of the active sheet in the Unicode font, then A1 selected again.
void RefontActiveSheet() {
    const ole::Variant& app = ExcelApp();
    app.Get("Cells").Call(kRangeSelect);
    app.Get("Selection")
        .As(IID_ExcelRange)
        .Get(kRangeFont)
        .Put(kFontName, win::AnsiToWide(UnicodeFontName));
    app.Get("Cells").Get(kRangeItem, 1, 1).Call("Select");
}

// The worksheets of the workbook that show, in order, each as a worksheet. A
// hidden one cannot be activated.
std::vector<ole::Variant> VisibleWorksheets() {
    const ole::Variant worksheets = ExcelApp().Get("Worksheets");
    const std::int32_t count = worksheets.Get("Count").ToInt32();
    std::vector<ole::Variant> visible;
    for (std::int32_t i = 1; i <= count; ++i) {
        ole::Variant sheet = worksheets.Get("Item", i).As(IID_ExcelWorksheet);
        if (!IsHiddenSheet(sheet)) visible.push_back(std::move(sheet));
    }
    return visible;
}

}  // namespace

const ole::Variant& ExcelApp() {
    if (!ExcelApplication || !ExcelApplication->Connected())
        ole::RaiseOle(ole::RPC_E_DISCONNECTED, u"Tavilo", u"Excel is not started.");
    return ExcelApplication->DefaultInterface();
}

bool StartExcel() {
    ole::Variant app;
    try {
        app = ole::CreateOleObject(kExcelProgId).As(IID_ExcelApplication);
        if (LeadingNumber(app.Get("Version").ToString()) < kOldestExcel) {
            win::MessageBox(0, u"You must reinstall Excel ...!", u"Error COM Office",
                            win::MB_OK | win::MB_ICONERROR);
            app.Call("Quit");
            return false;
        }
        auto component = new ole::ServerComponent(kExcelProgId);
        component->SetAutoQuit(true);
        component->ConnectTo(app);
        Replace(ExcelApplication, component);
    } catch (...) {
        return false;
    }
    try {
        ApplyExcelSettings();
        Replace(ExcelWorkbook, new ole::ServerComponent(std::string()));
        OfficeFileCounter = 0;
        return true;
    } catch (...) {
        return false;
    }
}

void ApplyExcelSettings() {
    const ole::Variant& app = ExcelApp();
    app.Put("Visible", false);
    app.Put("ScreenUpdating", false);
    app.Put("StatusBar", false);
    app.Put("DisplayAlerts", false);
}

void RestartExcel() {
    try {
        if (ExcelApp().Get("Workbooks").Get("Count").ToInt32() > 0)
            ConnectedWorkbook().Call("Close", false, ole::Variant::Missing(),
                                     ole::Variant::Missing());
        ExcelApp().Put("StatusBar", true);
        ExcelApplication->Disconnect();
    } catch (...) {
        // A restart that fails leaves the old Excel to the start that follows,
        // which releases it.
    }
}

bool OpenExcelWorkbook(const ole::Variant& fileName, const ole::Variant& password) {
    // The restart starts an Excel of our own with our settings and a fresh count;
    // left to itself the component would take any running Excel, someone else's
    // included, whose workbooks the next step would close unsaved.
    if (OfficeFileCounter == kFilesPerExcel) {
        RestartExcel();
        if (!StartExcel()) return false;
    }
    try {
        CloseOpenWorkbooks();
    } catch (...) {
        // No Excel yet, or the one we had no longer answers.
        if (!StartExcel()) return false;
    }
    try {
        CurrentPath = win::WideToPath(fileName.ToString());
    } catch (...) {
        return false;
    }
    TargetPath.clear();
    if (!win::FileExists(CurrentPath) || !CheckOfficeFile(CurrentPath)) return false;
    try {
        const ole::Variant& app = ExcelApp();
        const ole::Variant missing = ole::Variant::Missing();
        app.Get("Workbooks")
            .Call("Open", fileName, 0, true, missing, password, password, missing, missing, missing,
                  missing, missing, missing, missing);
        if (app.Get("Workbooks").Get("Count").ToInt32() == 0) return false;
        ExcelWorkbook->ConnectTo(app.Get("ActiveWorkbook"));
        if (app.Get("Visible").ToBool()) app.Put("Visible", false);
        if (ConvertOptions[optRepairOnOpen]) {
            const std::string temp = MakeTempFileName(CurrentPath);
            ForceDeleteFile(temp);
            SaveWorkbookAs(temp);
        }
        ++OfficeFileCounter;
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveExcelWorkbook(std::uint8_t /*fileKind: every workbook is saved alike*/) {
    try {
        const std::string target = MakeTargetPath(CurrentPath, true);
        TargetPath = target;
        ForceDeleteFile(target);
        // A hidden sheet was not converted: its cells keep their fonts.
        const std::vector<ole::Variant> sheets = VisibleWorksheets();
        for (const ole::Variant& sheet : sheets) {
            sheet.Call("Activate");
            RefontActiveSheet();
        }
        // Saved with the first worksheet active: a chart sheet or a hidden sheet at
        // the front of the workbook cannot be activated.
        if (!sheets.empty()) sheets.front().Call("Activate");
        SaveWorkbookAs(target);
        return true;
    } catch (...) {
        return false;
    }
}

bool IsHiddenSheet(const ole::Variant& sheet) {
    // Visible reads xlSheetVisible (-1, True) for a sheet that shows; 0 hidden,
    // 2 very hidden.
    return sheet.Get("Visible").ToInt32() != -1;
}

}  // namespace tavilo

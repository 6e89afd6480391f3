// The stand-in Excel: an automation server registered as "Excel.Application" whose
// instances run as the pseudo-process "EXCEL.EXE", over workbooks of the Office
// document model.
//
//   office::excel::RegisterExcelServer();     // workbooks through the document service
//   ole::Variant excel = ole::CreateOleObject("Excel.Application");
//   excel.Get("Workbooks").Call("Open", path, 0, true);
//   excel.Get("Worksheets").Item(1).Call("Activate");
//   excel.Get("ActiveCell").Get("Characters", 1, 0).Get("Count");
//
// Objects and members (by name; the dispatch identifiers in brackets are Excel's own):
//   Application  Version, Name, Visible, ScreenUpdating, DisplayAlerts, StatusBar,
//                Workbooks, ActiveWorkbook, ActiveSheet, ActiveCell, Selection, Cells,
//                Range, Sheets, Worksheets, Quit, and for the installers StartupPath and
//                CommandBars (office/state/InstanceState.h)
//   Workbooks    Count [0x76], Item [0xAA, default], Open (13 arguments as Excel takes
//                them; FileName required)
//   Workbook     Name, FullName, ReadOnly, Saved, Sheets, Worksheets, ActiveSheet,
//                Activate, Close(SaveChanges, Filename, RouteWorkbook),
//                SaveAs (FileFormat 43 or -4143; 11 arguments), Save
//   Sheets,      Count, Item (by number or name); Sheets holds every sheet,
//   Worksheets   Worksheets the worksheets only
//   Worksheet    Name, Index, Visible, Activate, Select, Cells, Range, UsedRange, Shapes,
//                PageSetup
//   Chart        (a chart sheet) Name, Index, Activate, Select
//   Shapes,      Count [0x76], Item [0xAA, default; by number or name]
//   GroupItems
//   Shape        Type [0x6C], Name, Ungroup [0xF4], Select [0xEB], TextEffect (FontName,
//                Text), GroupItems
//   PageSetup    LeftHeader [0x3FA], CenterHeader [0x3F3], RightHeader [0x402],
//                LeftFooter [0x3F9], CenterFooter [0x3F2], RightFooter [0x401]: Excel's
//                strings with font codes (HeaderText.h)
//   DrawingObject  a selected shape as Selection gives it: Characters, Font, Text, Name
//   Range        Select [0xEB], Activate, SpecialCells [0x19A], Areas [0x238],
//                Count [0x76], Characters [0x25B], Font [0x92], FormulaR1C1 [0x108],
//                Item [0xAA], Value, Text, Row, Column, Cells, default member
//   Areas        Count [0x76], Item [0xAA, default]
//   Characters   Text [0x8A], Count [0x76], Font [0x92], Caption
//   Font         Name [0x6E], Bold [0x60], Italic [0x65], Size [0x68]
// Application, Worksheet and Range answer the interface identifiers of _Application,
// _Worksheet and Range; a chart sheet does not answer _Worksheet.
//
// Behaviours Excel's clients rely on: Open makes the workbook active, and Close
// renumbers Workbooks and leaves every object of the closed workbook raising
// E_OBJECT_DELETED; while alerts are on, closing a changed workbook without SaveChanges
// and saving over another existing file raise where Excel would ask (with alerts off,
// Close does not save and SaveAs replaces the file); an open workbook holds its file; a hidden
// sheet cannot be activated; Select needs its sheet to be the active one, and each sheet keeps its
// own selection and active cell; SpecialCells on a single cell searches the sheet's whole used
// range, and finding nothing raises; Characters(Start, Length) counts from 1 and a Length of 0 or
// none reaches to the end; Font.Name, Bold and Italic read Null where the characters differ, and
// writing Null raises; the font name written on every cell (Cells.Select, then the selection's
// Font) reaches numbers and formulas too. A drawing object's text is read and written at most 255
// characters at a time; a header or a footer (its three parts with their section codes) holds at
// most 255 characters, and a longer text raises. Ungroup puts the members in the group's place; the
// group's objects are then deleted. A chart sheet is in Sheets only; a comment shown on
// a sheet is among its Shapes with type 4. A protected sheet is read as usual and
// refuses every edit. Ending the pseudo-process disconnects every object.
#pragma once

#include <functional>
#include <string>

#include "office/DocumentModel.h"

namespace office::excel {

inline constexpr char kExcelProgId[] = "Excel.Application";
inline constexpr char kExcelExeName[] = "EXCEL.EXE";

// A workbook as the opener gives it: its sheets and stories, and how to store an
// edited copy (giving how to read the workbook as stored, which is read only when
// needed). Unset: the workbook cannot be saved.
struct OpenedWorkbook {
    Document model;
    std::function<std::function<Document()>(const Document& edited, const std::u16string& path)>
        save{};
};

struct ExcelServerSettings {
    std::u16string version = u"11.0";
    // Opens the workbook at the Windows path; what it throws fails the Open with that
    // text. Unset: the document service (OpenWorkbookFile).
    std::function<OpenedWorkbook(const std::u16string& path)> open{};
    // Started by a user rather than through automation: only then does Excel load the
    // add-ins of its startup folder.
    bool userStart = false;
};

// Registers (or registers again, with new settings) the stand-in Excel.
void RegisterExcelServer(ExcelServerSettings settings = {});

// The workbook at a Windows drive path, read through the document service; saving
// stores it at a Windows path in the Excel 97 format. Throws std::runtime_error (or the
// service's error) for a path that maps to no file or a file that is no workbook.
OpenedWorkbook OpenWorkbookFile(const std::u16string& path);

}  // namespace office::excel

// Inside the stand-in Excel: the objects of a workbook (sheets, ranges, characters,
// fonts) as the application's objects hand them out. Not for use outside this folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "office/excel/Workbook.h"
#include "ole/automation/Automation.h"

namespace office::excel::detail {

inline constexpr char16_t kSource[] = u"Microsoft Excel";
// Excel's run-time error 1004, which its methods raise when they fail.
inline constexpr ole::HRESULT kExcelError = ole::MakeHResult(0x800A03EC);

inline constexpr ole::Guid IID_Application =
    ole::Guid::Of("{000208D5-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_Worksheet = ole::Guid::Of("{000208D8-0000-0000-C000-000000000046}");
inline constexpr ole::Guid IID_Range = ole::Guid::Of("{00020846-0000-0000-C000-000000000046}");

[[noreturn]] void RaiseExcel(std::u16string_view description);

using ProcessPtr = std::shared_ptr<ole::ServerProcess>;
using WeakWorkbook = std::weak_ptr<Workbook>;

// A piece of text: a span of one story.
struct TextSpan {
    std::string story;
    Span span;
};
// Where a Font object's characters are, found anew for every call.
using SpanSource = std::function<std::vector<TextSpan>(const Workbook&)>;

// The font of spans; of every cell of a sheet when wholeSheet is its number (a name
// written then reaches numbers and formulas too).
ole::DispatchPtr MakeFont(const ProcessPtr& process, const WeakWorkbook& workbook, SpanSource spans,
                          int wholeSheet = 0);

// Drawing objects hand out and take at most this many characters at a time.
inline constexpr std::size_t kObjectTextLimit = 255;

// Characters(start, length) of a story (an empty id: of a cell without text). For the
// text of a drawing object (objectText), Text reads and writes stop at kObjectTextLimit.
ole::DispatchPtr MakeCharacters(const ProcessPtr& process, const WeakWorkbook& workbook,
                                std::string story, const ole::Call& call, bool objectText);

ole::DispatchPtr MakeRange(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                           std::vector<Area> areas);
// Range(Cell1, [Cell2]) of a sheet: an A1 reference or a Range for each cell.
ole::DispatchPtr SheetRange(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet,
                            const ole::Call& call);

// Sheet number sheet of the workbook; a chart sheet does not answer _Worksheet.
ole::DispatchPtr MakeSheet(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet);
// Sheets (every sheet) or Worksheets (worksheets only).
ole::DispatchPtr MakeSheets(const ProcessPtr& process, const WeakWorkbook& workbook,
                            bool worksheetsOnly);

// The shapes at the top level of a sheet.
ole::DispatchPtr MakeShapes(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet);
// A selected shape, as Application.Selection gives it.
ole::DispatchPtr MakeDrawingObject(const ProcessPtr& process, const WeakWorkbook& workbook,
                                   std::string story);
// PageSetup of a sheet.
ole::DispatchPtr MakePageSetup(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet);

// The selection of the workbook's active sheet, as Application.Selection gives it.
ole::Variant SelectionOf(const ProcessPtr& process, const std::shared_ptr<Workbook>& workbook);

}  // namespace office::excel::detail

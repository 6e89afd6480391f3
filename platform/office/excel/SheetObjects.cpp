// Sheets, Worksheets and the sheet objects of the stand-in Excel.
#include "office/excel/ExcelObjects.h"

namespace office::excel::detail {

namespace {

using ole::Call;
using ole::Variant;

// Makes a sheet the one its workbook shows; a hidden sheet cannot be.
void ActivateSheet(const ole::ModelObject<Workbook>& object, int sheet) {
    const auto workbook = object.Model();
    if (workbook->Sheet(sheet).hidden) RaiseExcel(u"Activate method of Worksheet class failed");
    // A shown sheet is made active even if it is already active.
    workbook->activeSheet = sheet;
}

// A worksheet known by its 1-based number in the workbook. Sheet() raises out_of_range for any
// number outside 1 to SheetCount.
class SheetObject : public ole::ModelObject<Workbook> {
  public:
    SheetObject(ProcessPtr process, WeakWorkbook workbook, int sheet)
        : ModelObject(std::move(process), std::move(workbook)), sheet_(sheet) {}
    std::string_view ClassName() const override { return "Worksheet"; }

  protected:
    const ole::MemberTable& Members() const override;
    // Only IID_Worksheet is answered, so a ChartObject is told apart by failing this query.
    bool Supports(const ole::Guid& iid) const override { return iid == IID_Worksheet; }

  private:
    const Container& Sheet() const { return Model()->Sheet(sheet_); }
    void Activate() { ActivateSheet(*this, sheet_); }

    int sheet_;
};

const ole::MemberTable& SheetObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<SheetObject>()
            .Get("Name", [](SheetObject& self, Call&) { return self.Sheet().name; })
            .Get("Index", [](SheetObject& self, Call&) { return self.sheet_; })
            // xlSheetVisible -1, xlSheetHidden 0
            .Get("Visible", [](SheetObject& self, Call&) { return self.Sheet().hidden ? 0 : -1; })
            .Method("Activate", [](SheetObject& self, Call&) { self.Activate(); })
            .Method("Select", [](SheetObject& self, Call&) { self.Activate(); }, {0, 1})
            .Get("Cells",
                 [](SheetObject& self, Call&) {
                     // The result is dropped. Calling Model() here makes any failure it raises
                     // come from Cells itself, before the weak reference is passed on.
                     self.Model();
                     // Cells covers the whole 65536 by 256 sheet as one area.
                     return MakeRange(self.Process(), self.WeakModel(), self.sheet_, {kWholeSheet});
                 })
            .GetOrCall("Range",
                       [](SheetObject& self, Call& call) {
                           return SheetRange(self.Process(), self.WeakModel(), self.sheet_, call);
                       },
                       {1, 2})
            .Get("Shapes",
                 [](SheetObject& self, Call&) {
                     self.Model();
                     return MakeShapes(self.Process(), self.WeakModel(), self.sheet_);
                 })
            .Get("PageSetup",
                 [](SheetObject& self, Call&) {
                     self.Model();
                     return MakePageSetup(self.Process(), self.WeakModel(), self.sheet_);
                 })
            .Get("UsedRange", [](SheetObject& self, Call&) {
                // An empty sheet's used range is its first cell.
                const Area used = self.Model()->UsedArea(self.sheet_).value_or(Area{});
                // The area is the bounding box of the sheet's text cells. Cells at B2 and D5 give
                // B2:D5.
                return MakeRange(self.Process(), self.WeakModel(), self.sheet_, {used});
            });
    return table;
}

// A chart sheet: a sheet without cells, which does not answer _Worksheet.
class ChartObject : public ole::ModelObject<Workbook> {
  public:
    ChartObject(ProcessPtr process, WeakWorkbook workbook, int sheet)
        : ModelObject(std::move(process), std::move(workbook)), sheet_(sheet) {}
    std::string_view ClassName() const override { return "Chart"; }

  protected:
    // This table has no Cells, Range, Visible or Shapes, so those names are not members of a
    // chart.
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<ChartObject>()
                .Get("Name",
                     [](ChartObject& self, Call&) { return self.Model()->Sheet(self.sheet_).name; })
                .Get("Index", [](ChartObject& self, Call&) { return self.sheet_; })
                .Method("Activate",
                        [](ChartObject& self, Call&) { ActivateSheet(self, self.sheet_); })
                .Method("Select",
                        [](ChartObject& self, Call&) { ActivateSheet(self, self.sheet_); }, {0, 1});
        return table;
    }

  private:
    int sheet_;
};

}  // namespace

ole::DispatchPtr MakeSheet(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet) {
    // The chart flag picks the class. A sheet number out of range throws out_of_range from
    // Workbook::Sheet.
    if (ole::LiveModel(workbook)->Sheet(sheet).chart)
        return std::make_shared<ChartObject>(process, workbook, sheet);
    return std::make_shared<SheetObject>(process, workbook, sheet);
}

ole::DispatchPtr MakeSheets(const ProcessPtr& process, const WeakWorkbook& workbook,
                            bool worksheetsOnly) {
    // The sheet numbers the collection holds, in order.
    auto numbers = [workbook, worksheetsOnly] {
        // The sheet list is rebuilt on every call, so the collection reflects the workbook as it
        // is at that point.
        const auto model = ole::LiveModel(workbook);
        std::vector<int> sheets;
        for (int sheet = 1; sheet <= model->SheetCount(); ++sheet)
            if (!worksheetsOnly || !model->Sheet(sheet).chart) sheets.push_back(sheet);
        return sheets;
    };
    return std::make_shared<ole::ListCollection>(
        process, worksheetsOnly ? "Worksheets" : "Sheets",
        ole::CollectionView{
            [numbers] { return static_cast<int>(numbers().size()); },
            [process, workbook, numbers](int index) -> Variant {
                // The 1-based collection index is mapped to a workbook sheet number through the
                // filtered list.
                return MakeSheet(process, workbook, numbers()[index - 1]);
            },
            [workbook, numbers](int index) {
                return ole::LiveModel(workbook)->Sheet(numbers()[index - 1]).name;
            },
        },
        ole::kExcelCollectionIds);
}

}  // namespace office::excel::detail

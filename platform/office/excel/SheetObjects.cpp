// Sheets, Worksheets and the sheet objects of the stand-in Excel.
#include "office/excel/ExcelObjects.h"

namespace office::excel::detail {

namespace {

using ole::Call;
using ole::Variant;

class SheetObject : public ole::ModelObject<Workbook> {
  public:
    SheetObject(ProcessPtr process, WeakWorkbook workbook, int sheet)
        : ModelObject(std::move(process), std::move(workbook)), sheet_(sheet) {}
    std::string_view ClassName() const override { return "Worksheet"; }

  protected:
    const ole::MemberTable& Members() const override;
    bool Supports(const ole::Guid& iid) const override { return iid == IID_Worksheet; }

  private:
    const Container& Sheet() const { return Model()->Sheet(sheet_); }
    void Activate() {
        const auto workbook = Model();
        if (workbook->Sheet(sheet_).hidden)
            RaiseExcel(u"Activate method of Worksheet class failed");
        workbook->activeSheet = sheet_;
    }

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
                     self.Model();
                     return MakeRange(self.Process(), self.WeakModel(), self.sheet_, {kWholeSheet});
                 })
            .GetOrCall("Range",
                       [](SheetObject& self, Call& call) {
                           return SheetRange(self.Process(), self.WeakModel(), self.sheet_, call);
                       },
                       {1, 2})
            .Get("UsedRange", [](SheetObject& self, Call&) {
                // An empty sheet's used range is its first cell.
                const Area used = self.Model()->UsedArea(self.sheet_).value_or(Area{});
                return MakeRange(self.Process(), self.WeakModel(), self.sheet_, {used});
            });
    return table;
}

}  // namespace

ole::DispatchPtr MakeSheet(const ProcessPtr& process, const WeakWorkbook& workbook, int sheet) {
    return std::make_shared<SheetObject>(process, workbook, sheet);
}

ole::DispatchPtr MakeSheets(const ProcessPtr& process, const WeakWorkbook& workbook,
                            bool worksheetsOnly) {
    // The sheet numbers the collection holds, in order.
    auto numbers = [workbook, worksheetsOnly] {
        const auto model = ole::LiveModel(workbook);
        std::vector<int> sheets;
        for (int sheet = 1; sheet <= model->SheetCount(); ++sheet) sheets.push_back(sheet);
        (void)worksheetsOnly;
        return sheets;
    };
    return std::make_shared<ole::ListCollection>(
        process, worksheetsOnly ? "Worksheets" : "Sheets",
        ole::CollectionView{
            [numbers] { return static_cast<int>(numbers().size()); },
            [process, workbook, numbers](int index) -> Variant {
                return MakeSheet(process, workbook, numbers()[index - 1]);
            },
            [workbook, numbers](int index) {
                return ole::LiveModel(workbook)->Sheet(numbers()[index - 1]).name;
            },
        },
        ole::kExcelCollectionIds);
}

}  // namespace office::excel::detail

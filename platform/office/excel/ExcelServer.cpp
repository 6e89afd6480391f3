#include "office/excel/ExcelServer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "office/excel/ExcelObjects.h"
#include "office/state/InstanceState.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace office::excel {

namespace {

using detail::RaiseExcel;
using ole::Call;
using ole::Variant;

// Registered by RegisterExcelServer together with the prog id and the exe name.
constexpr ole::Guid kExcelClassId = ole::Guid::Of("{00024500-0000-0000-C000-000000000046}");

// The file formats SaveAs writes: xlExcel9795 and xlWorkbookNormal, both the Excel 97
// workbook here.
constexpr int kExcel9795 = 43;
constexpr int kWorkbookNormal = -4143;

class WorkbookObject;

// The state of one Excel instance, shared by its application-level objects.
struct ExcelState {
    // A copy per instance. Its open hook, when set, replaces reading the file in Workbooks.Open,
    // and its version answers Application.Version.
    ExcelServerSettings settings;
    bool visible = false;
    bool screenUpdating = true;
    bool displayAlerts = true;
    // The StatusBar put lets only a Boolean or a string reach this field.
    Variant statusBar = false;                                // False: Excel's own texts
    std::shared_ptr<office::state::InstanceState> installer;  // startup add-ins, command bars

    struct Open {
        std::shared_ptr<Workbook> model;  // the only owner: closing ends it
        // The one object handed out for this workbook, so Workbooks items, ActiveWorkbook and a
        // repeated Open of the same path all give the same object.
        std::shared_ptr<WorkbookObject> object;
    };
    // Kept in opening order: Workbooks item n is entry n - 1, and Close falls back to the last
    // entry.
    std::vector<Open> workbooks;
    // Weak, so a closed workbook cannot stay active; once the last one closes, ActiveWorkbook
    // raises.
    std::weak_ptr<Workbook> active;

    std::shared_ptr<Workbook> ActiveWorkbook() const {
        auto workbook = active.lock();
        if (!workbook) RaiseExcel(u"This command needs an open workbook.");
        return workbook;
    }
    Variant ObjectOf(const std::shared_ptr<Workbook>& workbook) const;
};

using StatePtr = std::shared_ptr<ExcelState>;

// Compares paths without regard to case, so "C:\A.xls" matches "c:\a.XLS".
bool SameWideText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && win::UpperCase(a) == win::UpperCase(b);
}

// An OleException passes through unchanged, keeping its code. Any other std::exception becomes
// Excel's 1004 error, carrying its message converted from UTF-8.
void SaveWorkbook(Workbook& workbook, const std::u16string& path) {
    try {
        workbook.Save(path);
    } catch (const ole::OleException&) {
        throw;
    } catch (const std::exception& error) {
        RaiseExcel(win::Utf8ToWide(error.what()));
    }
}

// --- Workbook -------------------------------------------------------------------

class WorkbookObject : public ole::ModelObject<Workbook> {
  public:
    // Both references are weak, so a client holding this object does not keep a closed workbook or
    // an ended instance alive.
    WorkbookObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<Workbook> workbook,
                   std::weak_ptr<ExcelState> state, bool readOnly)
        : ModelObject(std::move(process), std::move(workbook)),
          state_(std::move(state)),
          readOnly_(readOnly) {}
    std::string_view ClassName() const override { return "Workbook"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    // Raises E_OBJECT_DELETED once the instance's state is gone, for example after its process
    // ended.
    StatePtr State() const {
        auto state = state_.lock();
        if (!state) ole::RaiseOle(ole::E_OBJECT_DELETED);
        return state;
    }
    void Close(const Call& call);
    void SaveAs(const Call& call);

    std::weak_ptr<ExcelState> state_;
    bool readOnly_;
};

void WorkbookObject::Close(const Call& call) {
    const auto state = State();
    const auto workbook = Model();
    // SaveChanges True saves, to FileName when given and otherwise to the current full name, and
    // False closes without saving. When it is omitted, a changed workbook raises while alerts are
    // on and loses its changes while they are off.
    if (call.Given(0) ? call.Arg(0).ToBool() : false) {
        SaveWorkbook(*workbook, call.Given(1) ? call.Arg(1).ToString() : workbook->FullName());
    } else if (!call.Given(0) && workbook->Changed() && state->displayAlerts) {
        // Excel would ask whether to save; nobody can answer a hidden instance.
        RaiseExcel(u"Closing this changed workbook would ask whether to save it.");
    }
    // Erasing the entry drops the only owning pointer, so once this call returns, Model() on this
    // object raises.
    std::erase_if(state->workbooks,
                  [&](const ExcelState::Open& open) { return open.model == workbook; });
    // Only closing the active workbook moves activity: with A, B and C open and B active, closing
    // B makes C active.
    if (state->active.lock() == workbook)
        state->active =
            state->workbooks.empty() ? std::weak_ptr<Workbook>() : state->workbooks.back().model;
}

// Of up to twelve arguments, only Filename and FileFormat are read; the format must be 43 or
// -4143.
void WorkbookObject::SaveAs(const Call& call) {
    const auto workbook = Model();
    const std::u16string path = call.Given(0) ? call.Arg(0).ToString() : workbook->FullName();
    if (call.Given(1)) {
        const int format = call.Arg(1).ToInt32();
        if (format != kExcel9795 && format != kWorkbookNormal)
            RaiseExcel(u"This file format is not available here.");
    }
    // A read-only workbook may be saved only under another name; a successful save clears the
    // flag, so a later Save goes through.
    const bool own = SameWideText(path, workbook->FullName());
    if (readOnly_ && own) RaiseExcel(u"The workbook is read-only: save it under another name.");
    // Excel would ask whether to replace the file; with alerts off it replaces it.
    if (!own && State()->displayAlerts && win::FileExists(win::WideToPath(path)))
        RaiseExcel(u"Saving over an existing file would ask whether to replace it.");
    // readOnly_ is cleared only after this returns, so a failed save leaves the workbook
    // read-only.
    SaveWorkbook(*workbook, path);
    readOnly_ = false;
}

// Built once and shared by every WorkbookObject; each lambda works on the object passed to it.
const ole::MemberTable& WorkbookObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<WorkbookObject>()
            .Get("Name", [](WorkbookObject& self, Call&) { return self.Model()->Name(); })
            .Get("FullName", [](WorkbookObject& self, Call&) { return self.Model()->FullName(); })
            .Get("ReadOnly",
                 [](WorkbookObject& self, Call&) {
                     // Calling Model() and discarding the result makes a closed workbook raise
                     // instead of answering from the stored flag.
                     self.Model();
                     return self.readOnly_;
                 })
            .Get("Saved", [](WorkbookObject& self, Call&) { return !self.Model()->Changed(); })
            .Get("Sheets",
                 [](WorkbookObject& self, Call&) {
                     // Checks that the workbook is still open before handing out a collection that
                     // holds it only weakly.
                     self.Model();
                     return detail::MakeSheets(self.Process(), self.WeakModel(), false);
                 })
            .Get("Worksheets",
                 [](WorkbookObject& self, Call&) {
                     self.Model();
                     return detail::MakeSheets(self.Process(), self.WeakModel(), true);
                 })
            .Get("ActiveSheet",
                 [](WorkbookObject& self, Call&) {
                     // A chart sheet is handed out too; by ExcelObjects.h it does not answer
                     // _Worksheet.
                     return detail::MakeSheet(self.Process(), self.WeakModel(),
                                              self.Model()->activeSheet);
                 })
            .Method("Activate",
                    [](WorkbookObject& self, Call&) { self.State()->active = self.Model(); })
            .Method("Close", [](WorkbookObject& self, Call& call) { self.Close(call); }, {0, 3})
            .Method("SaveAs", [](WorkbookObject& self, Call& call) { self.SaveAs(call); }, {0, 12})
            .Method("Save", [](WorkbookObject& self, Call&) {
                const auto workbook = self.Model();
                // Save writes only to the current full name, so a read-only workbook always raises
                // here.
                if (self.readOnly_)
                    RaiseExcel(u"The workbook is read-only: save it under another name.");
                SaveWorkbook(*workbook, workbook->FullName());
            });
    return table;
}

// Maps a model back to its single WorkbookObject by a linear search; a workbook not in the list
// raises Excel's error.
Variant ExcelState::ObjectOf(const std::shared_ptr<Workbook>& workbook) const {
    for (const Open& open : workbooks)
        if (open.model == workbook) return open.object;
    RaiseExcel(u"This command needs an open workbook.");
}

// --- Workbooks ------------------------------------------------------------------

class WorkbooksObject : public ole::Collection {
  public:
    WorkbooksObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : Collection(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "Workbooks"; }
    // Items are numbered from 1, so item n is entry n - 1.
    int ItemCount() const override { return static_cast<int>(state_->workbooks.size()); }
    Variant ItemAt(int index) override { return state_->workbooks[index - 1].object; }
    std::u16string ItemName(int index) const override {
        return state_->workbooks[index - 1].model->Name();
    }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::CollectionMembers<WorkbooksObject>(ole::kExcelCollectionIds)
                .Method("Open", [](WorkbooksObject& self, Call& call) { return self.Open(call); },
                        {1, 15});
        return table;
    }

  private:
    // Open(FileName, UpdateLinks, ReadOnly, Format, Password, WriteResPassword, ...).
    Variant Open(const Call& call) {
        // FileName is the only required argument.
        const std::u16string path = call.Arg(0).ToString();
        // An already open path, compared without regard to case, is made active and returned as it
        // is; ReadOnly and the file's current contents are not looked at again.
        for (const ExcelState::Open& open : state_->workbooks) {
            if (SameWideText(open.model->FullName(), path)) {
                state_->active = open.model;
                return open.object;
            }
        }
        OpenedWorkbook opened;
        try {
            // As in SaveWorkbook, OLE errors pass through and other failures become Excel's error.
            opened = state_->settings.open ? state_->settings.open(path) : OpenWorkbookFile(path);
        } catch (const ole::OleException&) {
            throw;
        } catch (const std::exception& error) {
            RaiseExcel(win::Utf8ToWide(error.what()));
        }
        // Only a spreadsheet with at least one container counts as a workbook.
        if (opened.model.family != Family::Spreadsheet || opened.model.containers.empty())
            RaiseExcel(u"The file is not a workbook.");
        // ReadOnly is the third argument.
        const bool readOnly = call.Given(2) && call.Arg(2).ToBool();
        auto workbook =
            std::make_shared<Workbook>(std::move(opened.model), path, std::move(opened.save));
        auto object = std::make_shared<WorkbookObject>(Process(), workbook, state_, readOnly);
        // Appended last and made active, so closing it later makes the previous last entry active
        // again.
        state_->workbooks.push_back({workbook, object});
        state_->active = workbook;
        return object;
    }

    StatePtr state_;
};

// --- Application ----------------------------------------------------------------

class ApplicationObject : public ole::DispatchObject {
  public:
    // Created once, so Application.Workbooks returns the same object on every call.
    ApplicationObject(std::shared_ptr<ole::ServerProcess> process, StatePtr state)
        : DispatchObject(process),
          state_(std::move(state)),
          workbooks_(std::make_shared<WorkbooksObject>(process, state_)) {}
    std::string_view ClassName() const override { return "Application"; }

  protected:
    const ole::MemberTable& Members() const override;
    // Claims only the Application interface id.
    bool Supports(const ole::Guid& iid) const override { return iid == detail::IID_Application; }

  private:
    std::shared_ptr<Workbook> Active() const { return state_->ActiveWorkbook(); }
    // The active workbook, whose active sheet must have cells.
    std::shared_ptr<Workbook> ActiveWorksheet() const {
        auto workbook = Active();
        // Makes ActiveCell, Selection, Cells and Range raise on a chart sheet instead of building
        // objects over cells it does not have.
        if (workbook->Sheet(workbook->activeSheet).chart)
            RaiseExcel(u"The active sheet is a chart: it has no cells.");
        return workbook;
    }

    StatePtr state_;
    std::shared_ptr<WorkbooksObject> workbooks_;
};

const ole::MemberTable& ApplicationObject::Members() const {
    // Built by a lambda so the loop can add members; it runs once, on the first call.
    static const ole::MemberTable table = [] {
        ole::MembersOf<ApplicationObject> members;
        // Member pointers let the three Boolean switches share one getter and setter pair. Each is
        // only stored and read back here.
        const std::pair<const char*, bool ExcelState::*> switches[] = {
            {"Visible", &ExcelState::visible},
            {"ScreenUpdating", &ExcelState::screenUpdating},
            {"DisplayAlerts", &ExcelState::displayAlerts},
        };
        for (const auto& [name, field] : switches)
            members.GetPut(
                name, [field](ApplicationObject& self, Call&) { return (*self.state_).*field; },
                [field](ApplicationObject& self, Call& call) {
                    (*self.state_).*field = call.Value().ToBool();
                });
        members
            .Get("Version",
                 [](ApplicationObject& self, Call&) { return self.state_->settings.version; })
            .Get("Name", [](ApplicationObject&, Call&) { return Variant(u"Microsoft Excel"); })
            // False gives the status bar back to Excel; True or a text is kept as given.
            .GetPut(
                "StatusBar", [](ApplicationObject& self, Call&) { return self.state_->statusBar; },
                [](ApplicationObject& self, Call& call) {
                    const Variant& value = call.Value();
                    // A number raises a type mismatch. "Working" reads back as "Working", and
                    // False reads back as False.
                    if (value.Value().Type() != ole::VarType::Bool &&
                        value.Value().Type() != ole::VarType::String)
                        ole::RaiseOle(ole::DISP_E_TYPEMISMATCH);
                    self.state_->statusBar = value.Value();
                })
            .Get("Workbooks", [](ApplicationObject& self, Call&) { return self.workbooks_; })
            .Get("ActiveWorkbook", [](ApplicationObject& self,
                                      Call&) { return self.state_->ObjectOf(self.Active()); })
            .Get("ActiveSheet",
                 [](ApplicationObject& self, Call&) {
                     const auto workbook = self.Active();
                     return detail::MakeSheet(self.Process(), workbook, workbook->activeSheet);
                 })
            .Get("ActiveCell",
                 [](ApplicationObject& self, Call&) {
                     const auto workbook = self.ActiveWorksheet();
                     const int sheet = workbook->activeSheet;
                     // The active cell becomes a one-cell range: row 3, column 2 gives Area{3, 2,
                     // 3, 2}.
                     const CellAddress cell = workbook->Selection(sheet).active;
                     return detail::MakeRange(self.Process(), workbook, sheet,
                                              {Area{cell.row, cell.column, cell.row, cell.column}});
                 })
            .Get("Selection",
                 [](ApplicationObject& self, Call&) {
                     return detail::SelectionOf(self.Process(), self.ActiveWorksheet());
                 })
            .Get("Cells",
                 [](ApplicationObject& self, Call&) {
                     const auto workbook = self.ActiveWorksheet();
                     return detail::MakeRange(self.Process(), workbook, workbook->activeSheet,
                                              {kWholeSheet});
                 })
            .GetOrCall("Range",
                       [](ApplicationObject& self, Call& call) {
                           // Works as a property or as a call with one or two arguments, always on
                           // the active worksheet.
                           const auto workbook = self.ActiveWorksheet();
                           return detail::SheetRange(self.Process(), workbook,
                                                     workbook->activeSheet, call);
                       },
                       {1, 2})
            .Get("Sheets",
                 [](ApplicationObject& self, Call&) {
                     // The collection is bound to the workbook that is active at the moment of the
                     // call.
                     return detail::MakeSheets(self.Process(), self.Active(), false);
                 })
            .Get("Worksheets",
                 [](ApplicationObject& self, Call&) {
                     return detail::MakeSheets(self.Process(), self.Active(), true);
                 })
            .Get("StartupPath", [](ApplicationObject& self,
                                   Call&) { return self.state_->installer->StartupPath(); })
            .Get("CommandBars", [](ApplicationObject& self,
                                   Call&) { return self.state_->installer->CommandBars(); })
            .Method("Quit", [](ApplicationObject& self, Call&) {
                self.state_->installer->Quit();  // a killed Excel keeps nothing
            });
        return ole::MemberTable(members);
    }();
    return table;
}

}  // namespace

// The settings move into the factory, and each new process gets its own ExcelState holding a copy
// of them.
void RegisterExcelServer(ExcelServerSettings settings) {
    ole::RegisterServer(
        {kExcelProgId, kExcelClassId, kExcelExeName,
         [settings = std::move(settings)](const std::shared_ptr<ole::ServerProcess>& process) {
             auto state = std::make_shared<ExcelState>();
             state->settings = settings;
             // Startup add-ins load from the user's folder only when the settings' userStart asks
             // for it.
             state->installer = office::state::InstanceState::Start(
                 office::state::OfficeApp::Excel, settings.version, process,
                 {.loadStartupFolder = settings.userStart});
             // An ended instance lets go of its workbooks (and, with them, their files).
             process->AtEnd([weak = std::weak_ptr<ExcelState>(state)] {
                 // The callback captures the state weakly, so the process does not keep it alive;
                 // clearing the list drops the owning pointers.
                 if (auto ended = weak.lock()) ended->workbooks.clear();
             });
             return std::make_shared<ApplicationObject>(process, state);
         }});
}

}  // namespace office::excel

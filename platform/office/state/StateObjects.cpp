/*
 * Gives the automation objects for an instance's command bars and PowerPoint's add-ins. Each
 * object keeps a name rather than a pointer and looks it up on every call. A bar deleted meanwhile
 * therefore raises E_OBJECT_DELETED, and the add-in list is read from the registry afresh on each
 * access. The collections make a new item object on each ItemAt, and all of them share the
 * InstanceState.
 */
#include "office/state/StateObjects.h"

#include <algorithm>

#include "office/state/InstanceState.h"
#include "ole/automation/Collection.h"
#include "ole/automation/OleException.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace office::state {

namespace {

using ole::Call;
using ole::Variant;

[[noreturn]] void RaiseOffice(std::u16string description) {
    // Errors of these objects carry the source "Microsoft Office".
    ole::RaiseOle(ole::DISP_E_EXCEPTION, u"Microsoft Office", std::move(description));
}

// --- Command bars ----------------------------------------------------------------

class ControlObject : public ole::DispatchObject {
  public:
    // The caption is kept by value, so the object goes on showing the caption it was made with.
    ControlObject(std::shared_ptr<ole::ServerProcess> process, std::u16string caption)
        : DispatchObject(std::move(process)), caption_(std::move(caption)) {}
    std::string_view ClassName() const override { return "CommandBarControl"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::MembersOf<ControlObject>().Get(
            "Caption", [](ControlObject& self, Call&) { return self.caption_; });
        return table;
    }

  private:
    std::u16string caption_;
};

// One bar, known by its name: once the bar is deleted the object is too.
class CommandBarObject : public ole::DispatchObject {
  public:
    CommandBarObject(std::shared_ptr<ole::ServerProcess> process,
                     std::shared_ptr<InstanceState> state, std::u16string name)
        : DispatchObject(std::move(process)), state_(std::move(state)), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "CommandBar"; }

  protected:
    const ole::MemberTable& Members() const override;
    // Deletion is judged by name, so a bar deleted and made again under the same name counts as
    // present.
    bool IsDeleted() const override { return !state_->FindBar(name_); }

  private:
    CommandBar& Bar() const { return *state_->FindBar(name_); }  // present: not deleted
    Variant Controls();
    void Reset();
    void Delete();

    std::shared_ptr<InstanceState> state_;
    std::u16string name_;
};

// The collection's callbacks capture the state and the name, not this object, so they keep working
// after this object is released. Each call looks the bar up again. Indexes are 1-based: item 1 is
// controls[0].
Variant CommandBarObject::Controls() {
    auto state = state_;
    auto process = Process();
    const std::u16string name = name_;
    const auto controls = [state, name]() -> const std::vector<std::u16string>& {
        const CommandBar* bar = state->FindBar(name);
        if (!bar) ole::RaiseOle(ole::E_OBJECT_DELETED);
        return bar->controls;
    };
    return ole::DispatchPtr(std::make_shared<ole::ListCollection>(
        process, "CommandBarControls",
        ole::CollectionView{[controls] { return static_cast<int>(controls().size()); },
                            [controls, process](int index) -> Variant {
                                return ole::DispatchPtr(std::make_shared<ControlObject>(
                                    process, controls()[index - 1]));
                            },
                            [controls](int index) { return controls()[index - 1]; }}));
}

void CommandBarObject::Reset() {
    CommandBar& bar = Bar();
    // Only a built-in bar is reset; it gets the default controls of the bar with exactly its name.
    if (!bar.builtIn) return;  // a custom bar has no default to go back to
    for (const CommandBar& standard : BuiltInBars(state_->App()))
        if (standard.name == bar.name) bar.controls = standard.controls;
}

void CommandBarObject::Delete() {
    // The address is taken before erase_if, which then removes just that one element.
    const CommandBar* deleted = &Bar();
    if (deleted->builtIn) RaiseOffice(u"Method 'Delete' of object 'CommandBar' failed");
    std::erase_if(state_->Bars(), [deleted](const CommandBar& bar) { return &bar == deleted; });
}

const ole::MemberTable& CommandBarObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<CommandBarObject>()
            .Get("Name", [](CommandBarObject& self, Call&) { return self.Bar().name; })
            .Get("BuiltIn", [](CommandBarObject& self, Call&) { return self.Bar().builtIn; })
            .Get("Controls", [](CommandBarObject& self, Call&) { return self.Controls(); })
            .Method("Reset", [](CommandBarObject& self, Call&) { self.Reset(); })
            .Method("Delete", [](CommandBarObject& self, Call&) { self.Delete(); });
    return table;
}

class CommandBarsObject : public ole::Collection {
  public:
    CommandBarsObject(std::shared_ptr<ole::ServerProcess> process,
                      std::shared_ptr<InstanceState> state)
        : Collection(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "CommandBars"; }
    // Items follow bars_ order: built-in bars first, then custom ones, with 1-based indexes.
    int ItemCount() const override { return static_cast<int>(state_->Bars().size()); }
    Variant ItemAt(int index) override {
        return ole::DispatchPtr(
            std::make_shared<CommandBarObject>(Process(), state_, state_->Bars()[index - 1].name));
    }
    std::u16string ItemName(int index) const override { return state_->Bars()[index - 1].name; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::CollectionMembers<CommandBarsObject>();
        return table;
    }

  private:
    std::shared_ptr<InstanceState> state_;
};

// --- PowerPoint's add-ins ----------------------------------------------------------

std::optional<RegisteredAddIn> FindAddIn(int version, std::u16string_view name) {
    // Each call reads the registry, and may throw std::runtime_error from LoadPowerPointAddIns.
    for (RegisteredAddIn& addIn : LoadPowerPointAddIns(version))
        if (SameName(addIn.name, name)) return std::move(addIn);
    return std::nullopt;
}

// One listed add-in, known by its name (the list is read afresh on every call, so
// changes made by another instance or program show).
class AddInObject : public ole::DispatchObject {
  public:
    AddInObject(std::shared_ptr<ole::ServerProcess> process, std::shared_ptr<InstanceState> state,
                std::u16string name)
        : DispatchObject(std::move(process)), state_(std::move(state)), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "AddIn"; }

  protected:
    const ole::MemberTable& Members() const override;

  private:
    RegisteredAddIn Entry() const {
        // Raises E_OBJECT_DELETED when the entry is no longer listed, whoever removed it.
        std::optional<RegisteredAddIn> addIn = FindAddIn(state_->Version(), name_);
        if (!addIn) ole::RaiseOle(ole::E_OBJECT_DELETED);
        return *addIn;
    }

    std::shared_ptr<InstanceState> state_;
    std::u16string name_;
};

const ole::MemberTable& AddInObject::Members() const {
    static const ole::MemberTable table =
        ole::MembersOf<AddInObject>()
            .Get("Name", [](AddInObject& self, Call&) { return self.Entry().name; })
            .Get("FullName", [](AddInObject& self, Call&) { return self.Entry().path; })
            .GetPut(
                "AutoLoad", [](AddInObject& self, Call&) { return self.Entry().autoLoad; },
                [](AddInObject& self, Call& call) {
                    // Reads the entry, changes only AutoLoad and writes it back, so Path is kept
                    // as listed.
                    RegisteredAddIn addIn = self.Entry();
                    addIn.autoLoad = call.Value().ToInt32() != 0;
                    SavePowerPointAddIn(self.state_->Version(), addIn);
                })
            .GetPut(
                "Loaded",
                [](AddInObject& self, Call&) {
                    // Loaded comes from this instance's locks, not from the registry.
                    return self.state_->IsAddInLoaded(self.Entry().name);
                },
                [](AddInObject& self, Call& call) {
                    self.state_->SetAddInLoaded(self.Entry(), call.Value().ToInt32() != 0);
                });
    return table;
}

class AddInsObject : public ole::Collection {
  public:
    AddInsObject(std::shared_ptr<ole::ServerProcess> process, std::shared_ptr<InstanceState> state)
        : Collection(std::move(process)), state_(std::move(state)) {}
    std::string_view ClassName() const override { return "AddIns"; }
    // Count and items each read the list again, so they may come from different reads.
    int ItemCount() const override { return static_cast<int>(List().size()); }
    Variant ItemAt(int index) override { return Object(List()[index - 1].name); }
    std::u16string ItemName(int index) const override { return List()[index - 1].name; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::CollectionMembers<AddInsObject>().Method(
            "Add", [](AddInsObject& self, Call& call) { return self.Add(call); }, {1, 2});
        return table;
    }

  private:
    std::vector<RegisteredAddIn> List() const { return LoadPowerPointAddIns(state_->Version()); }
    Variant Object(std::u16string name) {
        return ole::DispatchPtr(std::make_shared<AddInObject>(Process(), state_, std::move(name)));
    }
    Variant Add(const Call& call);

    std::shared_ptr<InstanceState> state_;
};

Variant AddInsObject::Add(const Call& call) {
    const std::u16string path = call.Arg(0).ToString();
    const std::string file = win::WideToUtf8(path);
    if (!win::FileExists(file))
        ole::RaiseOle(ole::DISP_E_EXCEPTION, u"Microsoft PowerPoint",
                      u"PowerPoint could not find the file " + path + u".");
    // The base name drops the folder and the extension: "C:\Add\Morrick.ppa" gives "Morrick".
    std::string baseName = win::ExtractFileName(file);
    baseName.resize(baseName.size() - win::ExtractFileExt(baseName).size());
    RegisteredAddIn addIn{win::Utf8ToWide(baseName), path, false};
    // An entry already listed under that name, ignoring case, keeps its spelling and AutoLoad and
    // gets the new path; a new entry starts with AutoLoad off. Add does not load the add-in.
    if (std::optional<RegisteredAddIn> listed = FindAddIn(state_->Version(), addIn.name)) {
        addIn.name = listed->name;
        addIn.autoLoad = listed->autoLoad;
    }
    SavePowerPointAddIn(state_->Version(), addIn);
    return Object(addIn.name);
}

}  // namespace

// The InstanceState calls these factories to hand out its collections.
ole::DispatchPtr MakeCommandBars(std::shared_ptr<ole::ServerProcess> process,
                                 std::shared_ptr<InstanceState> state) {
    return std::make_shared<CommandBarsObject>(std::move(process), std::move(state));
}

ole::DispatchPtr MakeAddIns(std::shared_ptr<ole::ServerProcess> process,
                            std::shared_ptr<InstanceState> state) {
    return std::make_shared<AddInsObject>(std::move(process), std::move(state));
}

}  // namespace office::state

#include "InstallerOffice.h"

#include <memory>

#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace installer_test {
namespace {

OfficeState gState;

constexpr const char* kProgIds[] = {"Word.Application", "Excel.Application",
                                    "PowerPoint.Application"};
constexpr char16_t kSuiteBar[] = u"Tavilo_1.3";

[[noreturn]] void Raise(const char* text) {
    throw ole::OleException(ole::DISP_E_EXCEPTION, u"Office", win::Utf8ToWide(text));
}

bool IsBuiltIn(const std::u16string& bar) {
    return bar == u"Menu Bar" || bar == u"Worksheet Menu Bar";
}

using Bars = std::map<std::u16string, Controls>;

class CommandBar : public ole::DispatchObject {
  public:
    CommandBar(std::shared_ptr<ole::ServerProcess> process, Bars* bars, std::u16string name)
        : DispatchObject(std::move(process)), bars_(bars), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "CommandBar"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<CommandBar>()
                .Method("Reset",
                        [](CommandBar& self, ole::Call&) {
                            if (IsBuiltIn(self.name_))
                                (*self.bars_)[self.name_] = DefaultControls();
                        })
                .Method("Delete", [](CommandBar& self, ole::Call&) {
                    if (IsBuiltIn(self.name_)) Raise("a built-in bar cannot be deleted");
                    self.bars_->erase(self.name_);
                });
        return table;
    }

  private:
    Bars* bars_;
    std::u16string name_;
};

class CommandBars : public ole::DispatchObject {
  public:
    CommandBars(std::shared_ptr<ole::ServerProcess> process, Bars* bars)
        : DispatchObject(std::move(process)), bars_(bars) {}
    std::string_view ClassName() const override { return "CommandBars"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::MembersOf<CommandBars>().Get(
            {"Item", ole::DISPID_VALUE},
            [](CommandBars& self, ole::Call& call) -> ole::Variant {
                const std::u16string name = call.Arg(0).ToString();
                if (!IsBuiltIn(name) && !self.bars_->count(name)) Raise("no such command bar");
                return ole::DispatchPtr(
                    std::make_shared<CommandBar>(self.Process(), self.bars_, name));
            },
            {1, 1});
        return table;
    }

  private:
    Bars* bars_;
};

// Word or Excel: a startup folder and command bars; Word's template macro makes the
// suite's bar when the template was in the startup folder as the instance started.
class StartupApp : public ole::DispatchObject {
  public:
    StartupApp(std::shared_ptr<ole::ServerProcess> process, bool word)
        : DispatchObject(std::move(process)), word_(word) {
        templateLoaded_ = word && !gState.wordStartup.empty() &&
                          win::FileExists(win::WideToUtf8(gState.wordStartup) + "\\Fellan.dot");
    }
    std::string_view ClassName() const override {
        return word_ ? "WordApplication" : "ExcelApplication";
    }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<StartupApp>()
                .Get("StartupPath",
                     [](StartupApp& self, ole::Call&) {
                         return self.word_ ? gState.wordStartup : gState.excelStartup;
                     })
                .Get("CommandBars",
                     [](StartupApp& self, ole::Call&) {
                         return ole::DispatchPtr(std::make_shared<CommandBars>(
                             self.Process(), self.word_ ? &gState.wordBars : &gState.excelBars));
                     })
                .Method("Run",
                        [](StartupApp& self, ole::Call& call) {
                            if (!self.word_ || call.Arg(0).ToString() != u"MakeToolBar" ||
                                !self.templateLoaded_)
                                Raise("macro not found");
                            gState.wordBars[kSuiteBar] = {u"Chuyển mã"};
                        },
                        {1, 1})
                .Method("Quit", [](StartupApp& self, ole::Call&) { self.Process()->End(); });
        return table;
    }

  private:
    bool word_;
    bool templateLoaded_ = false;
};

class PowerPointAddIn : public ole::DispatchObject {
  public:
    PowerPointAddIn(std::shared_ptr<ole::ServerProcess> process, std::u16string name)
        : DispatchObject(std::move(process)), name_(std::move(name)) {}
    std::string_view ClassName() const override { return "AddIn"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<PowerPointAddIn>()
                .GetPut(
                    "AutoLoad",
                    [](PowerPointAddIn& self, ole::Call&) { return self.entry().autoLoad; },
                    [](PowerPointAddIn& self, ole::Call& call) {
                        self.entry().autoLoad = call.Value().ToInt32();
                    })
                .GetPut(
                    "Loaded", [](PowerPointAddIn& self, ole::Call&) { return self.entry().loaded; },
                    [](PowerPointAddIn& self, ole::Call& call) {
                        self.entry().loaded = call.Value().ToInt32();
                    });
        return table;
    }

  private:
    OfficeState::AddIn& entry() { return gState.powerPointAddIns.at(name_); }
    std::u16string name_;
};

class PowerPointAddIns : public ole::DispatchObject {
  public:
    explicit PowerPointAddIns(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    std::string_view ClassName() const override { return "AddIns"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<PowerPointAddIns>()
                .Method("Add",
                        [](PowerPointAddIns& self, ole::Call& call) -> ole::Variant {
                            const std::u16string path = call.Arg(0).ToString();
                            const std::string file = win::WideToUtf8(path);
                            if (!win::FileExists(file)) Raise("file not found");
                            std::string name = win::ExtractFileName(file);
                            name.resize(name.size() - win::ExtractFileExt(name).size());
                            gState.powerPointAddIns[win::Utf8ToWide(name)].path = path;
                            return self.item(win::Utf8ToWide(name));
                        },
                        {1, 1})
                .Get({"Item", ole::DISPID_VALUE},
                     [](PowerPointAddIns& self, ole::Call& call) {
                         return self.item(call.Arg(0).ToString());
                     },
                     {1, 1});
        return table;
    }

  private:
    ole::Variant item(const std::u16string& name) {
        if (!gState.powerPointAddIns.count(name)) Raise("no such add-in");
        return ole::DispatchPtr(std::make_shared<PowerPointAddIn>(Process(), name));
    }
};

class PowerPointApp : public ole::DispatchObject {
  public:
    explicit PowerPointApp(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    std::string_view ClassName() const override { return "PowerPointApplication"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<PowerPointApp>()
                .Get(
                    "Addins",
                    [](PowerPointApp& self, ole::Call&) {
                        return ole::DispatchPtr(std::make_shared<PowerPointAddIns>(self.Process()));
                    })
                .Method("Quit", [](PowerPointApp& self, ole::Call&) { self.Process()->End(); });
        return table;
    }
};

}  // namespace

const Controls& DefaultControls() {
    static const Controls controls = {u"File", u"Edit", u"View", u"Tools", u"Help"};
    return controls;
}

TestOffice::TestOffice() {
    gState = OfficeState();
    gState.wordBars[u"Menu Bar"] = DefaultControls();
    gState.excelBars[u"Worksheet Menu Bar"] = DefaultControls();
    (void)win::ForceDirectories(win::WideToUtf8(gState.wordStartup));
    (void)win::ForceDirectories(win::WideToUtf8(gState.excelStartup));
    ole::RegisterServer({"Word.Application",
                         ole::Guid::Of("{000209FF-0000-0000-C000-000000000046}"), "WINWORD.EXE",
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<StartupApp>(process, true);
                         }});
    ole::RegisterServer({"Excel.Application",
                         ole::Guid::Of("{00024500-0000-0000-C000-000000000046}"), "EXCEL.EXE",
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<StartupApp>(process, false);
                         }});
    ole::RegisterServer({"PowerPoint.Application",
                         ole::Guid::Of("{91493441-5A91-11CF-8700-00AA0060263B}"), "POWERPNT.EXE",
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<PowerPointApp>(process);
                         }});
}

TestOffice::~TestOffice() {
    for (const char* progId : kProgIds) ole::UnregisterServer(progId);
}

OfficeState& TestOffice::state() {
    return gState;
}

int TestOffice::running() const {
    int running = 0;
    for (const char* progId : kProgIds) {
        // An application set up as not installed is known by nobody, and runs nowhere.
        ole::SetServerState(progId, ole::ServerState::Installed);
        ole::DispatchPtr active;
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

}  // namespace installer_test

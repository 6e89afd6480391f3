/*
 * Offers the setup tests a small automation model of Word, Excel and PowerPoint whose state lives
 * in the global gState. RegisterSmallOffice resets gState and registers the three servers by
 * ProgID, class ID and executable name; each server's factory builds the matching application
 * object. Each class builds its member table once and shares it among all its instances. The
 * StartupPath getters read gState. Word's Run accepts the toolbar macro only when its startup
 * template existed at the moment Word was created. PowerPoint's Addins collection adds and looks
 * up entries kept in gState. Quit ends the server process, and tests use RunningOffice, QuitsOf
 * and UnregisterSmallOffice to check instances and to clean up.
 */
#include "SmallOffice.h"

#include <memory>

#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace setup_test {

// Shared by every object of every server. RegisterSmallOffice resets it, so each test starts from
// default startup paths, a zero toolbar count and no PowerPoint add-ins.
OfficeState gState;

namespace {

// Only builds the exception; the callers throw it. Each error has DISP_E_EXCEPTION as its code and
// "Office" as its source.
ole::OleException Raise(const char* text) {
    return ole::OleException(ole::DISP_E_EXCEPTION, u"Office", win::Utf8ToWide(text));
}

class App : public ole::DispatchObject {
  public:
    explicit App(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    // Ends the whole server process, not just this object.
    void Quit() { Process()->End(); }
};

class WordApp : public App {
  public:
    explicit WordApp(std::shared_ptr<ole::ServerProcess> process) : App(std::move(process)) {}
    std::string_view ClassName() const override { return "WordApplication"; }

  protected:
    const ole::MemberTable& Members() const override {
        // A function-local static, built on the first call and shared by all WordApp objects. For
        // that reason every lambda works on the self it is given.
        static const ole::MemberTable table =
            ole::MembersOf<WordApp>()
                .Get("StartupPath", [](WordApp&, ole::Call&) { return gState.wordStartup; })
                .Method("Run",
                        [](WordApp& self, ole::Call& call) {
                            // Word loaded the templates of its startup folder when it started.
                            if (call.Arg(0).ToString() != u"MakeToolBar" || !self.templateLoaded_)
                                throw Raise("macro not found");
                            // Each successful run adds one, so running the macro twice counts 2.
                            ++gState.toolBarsMade;
                        },
                        {1, 1})
                .Method("Quit", [](WordApp& self, ole::Call&) { self.Quit(); });
        return table;
    }

  public:
    // Set once by the factory. A template written after this Word started is not seen until a new
    // instance is created.
    bool templateLoaded_ = false;
};

class ExcelApp : public App {
  public:
    explicit ExcelApp(std::shared_ptr<ole::ServerProcess> process) : App(std::move(process)) {}
    std::string_view ClassName() const override { return "ExcelApplication"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<ExcelApp>()
                .Get("StartupPath", [](ExcelApp&, ole::Call&) { return gState.excelStartup; })
                .Method("Quit", [](ExcelApp& self, ole::Call&) { self.Quit(); });
        return table;
    }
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
                        // The value is stored in gState, so every AddIn object with the same name
                        // reads the new value.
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
    // at() throws std::out_of_range if gState no longer holds this name, for instance after
    // RegisterSmallOffice reset it.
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
                            // Example: "C:\Tavilo\Kormel\Morrick.ppa" gives the file name
                            // "Morrick.ppa". Cutting off the extension's length leaves "Morrick"
                            // as the key.
                            const std::u16string path = call.Arg(0).ToString();
                            const std::string file = win::WideToUtf8(path);
                            // A missing file raises an error before gState is changed.
                            if (!win::FileExists(file)) throw Raise("file not found");
                            std::string name = win::ExtractFileName(file);
                            name.resize(name.size() - win::ExtractFileExt(name).size());
                            // operator[] creates the entry if it is new. Adding an existing name
                            // only replaces its path and keeps its AutoLoad and Loaded values.
                            gState.powerPointAddIns[win::Utf8ToWide(name)].path = path;
                            return self.item(win::Utf8ToWide(name));
                        },
                        {1, 1})
                .Method("Item",
                        [](PowerPointAddIns& self, ole::Call& call) {
                            return self.item(call.Arg(0).ToString());
                        },
                        {1, 1});
        return table;
    }

  private:
    ole::Variant item(const std::u16string& name) {
        // An unknown name raises an error, so Item fails for add-ins that were never added.
        if (!gState.powerPointAddIns.count(name)) throw Raise("no such add-in");
        // Every lookup makes a new object; they share their state only through gState.
        return ole::DispatchPtr(std::make_shared<PowerPointAddIn>(Process(), name));
    }
};

class PowerPointApp : public App {
  public:
    explicit PowerPointApp(std::shared_ptr<ole::ServerProcess> process) : App(std::move(process)) {}
    std::string_view ClassName() const override { return "PowerPointApplication"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<PowerPointApp>()
                .Get(
                    "Addins",
                    [](PowerPointApp& self, ole::Call&) {
                        // A new collection object on every Get, sharing this application's
                        // process.
                        return ole::DispatchPtr(std::make_shared<PowerPointAddIns>(self.Process()));
                    })
                .Method("Quit", [](PowerPointApp& self, ole::Call&) { self.Quit(); });
        return table;
    }
};

}  // namespace

// Used both to count running instances and to unregister the servers.
const char* const kOfficeProgIds[3] = {"Word.Application", "Excel.Application",
                                       "PowerPoint.Application"};

int RunningOffice() {
    int running = 0;
    for (const char* progId : kOfficeProgIds) {
        ole::DispatchPtr active;
        // Each ProgID that has an active object adds 1.
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

int QuitsOf(std::string_view className) {
    int quits = 0;
    // Only Quit calls on the named class that succeeded are counted, for example
    // "WordApplication".
    for (const ole::JournalEntry& e : ole::Journal().Calls("Quit", className))
        quits += e.error == ole::S_OK;
    return quits;
}
void RegisterSmallOffice() {
    // Resets gState before registering, so no earlier test's add-ins or counts carry over.
    gState = OfficeState();
    ole::RegisterServer(
        {"Word.Application", ole::Guid::Of("{000209FF-0000-0000-C000-000000000046}"), "WINWORD.EXE",
         [](const std::shared_ptr<ole::ServerProcess>& process) {
             auto word = std::make_shared<WordApp>(process);
             // Checked only when this instance is created.
             word->templateLoaded_ =
                 win::FileExists(win::WideToUtf8(gState.wordStartup) + "\\Fellan.dot");
             return word;
         }});
    ole::RegisterServer({"Excel.Application",
                         ole::Guid::Of("{00024500-0000-0000-C000-000000000046}"), "EXCEL.EXE",
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<ExcelApp>(process);
                         }});
    ole::RegisterServer({"PowerPoint.Application",
                         ole::Guid::Of("{91493441-5A91-11CF-8700-00AA0060263B}"), "POWERPNT.EXE",
                         [](const std::shared_ptr<ole::ServerProcess>& process) {
                             return std::make_shared<PowerPointApp>(process);
                         }});
}

void UnregisterSmallOffice() {
    // Unregisters all three ProgIDs. gState is kept until the next RegisterSmallOffice.
    for (const char* progId : kOfficeProgIds) ole::UnregisterServer(progId);
}

}  // namespace setup_test

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ole/automation/Automation.h"
#include "setup/OfficeAddIns.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"
#include "win/testing/TempDrive.h"

namespace {

// Small Office applications for the registration routines: what they keep lasts
// across instances, the way Office keeps its startup folders and add-ins.
struct OfficeState {
    std::u16string wordStartup = u"C:\\Office\\Word\\Startup";
    std::u16string excelStartup = u"C:\\Office\\Excel\\XLStart";
    int toolBarsMade = 0;  // MakeToolBar runs that found the template loaded
    struct AddIn {
        std::u16string path;
        int autoLoad = -1;  // -1: never set
        int loaded = -1;
    };
    std::map<std::u16string, AddIn> powerPointAddIns;  // by name
};
OfficeState gState;

ole::OleException Raise(const char* text) {
    return ole::OleException(ole::DISP_E_EXCEPTION, u"Office", win::Utf8ToWide(text));
}

class App : public ole::DispatchObject {
  public:
    explicit App(std::shared_ptr<ole::ServerProcess> process)
        : DispatchObject(std::move(process)) {}
    void Quit() { Process()->End(); }
};

class WordApp : public App {
  public:
    explicit WordApp(std::shared_ptr<ole::ServerProcess> process) : App(std::move(process)) {}
    std::string_view ClassName() const override { return "WordApplication"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table =
            ole::MembersOf<WordApp>()
                .Get("StartupPath", [](WordApp&, ole::Call&) { return gState.wordStartup; })
                .Method("Run",
                        [](WordApp& self, ole::Call& call) {
                            // Word loaded the templates of its startup folder when it started.
                            if (call.Arg(0).ToString() != u"MakeToolBar" || !self.templateLoaded_)
                                throw Raise("macro not found");
                            ++gState.toolBarsMade;
                        },
                        {1, 1})
                .Method("Quit", [](WordApp& self, ole::Call&) { self.Quit(); });
        return table;
    }

  public:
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
                            if (!win::FileExists(file)) throw Raise("file not found");
                            std::string name = win::ExtractFileName(file);
                            name.resize(name.size() - win::ExtractFileExt(name).size());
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
        if (!gState.powerPointAddIns.count(name)) throw Raise("no such add-in");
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
                        return ole::DispatchPtr(std::make_shared<PowerPointAddIns>(self.Process()));
                    })
                .Method("Quit", [](PowerPointApp& self, ole::Call&) { self.Quit(); });
        return table;
    }
};

constexpr const char* kOfficeProgIds[] = {"Word.Application", "Excel.Application",
                                          "PowerPoint.Application"};

// Office instances of this program that still run (other test programs may run
// host processes of the same names at the same time).
int RunningOffice() {
    int running = 0;
    for (const char* progId : kOfficeProgIds) {
        ole::DispatchPtr active;
        running += ole::GetActiveObject(ole::ProgIDToClassID(progId), active) == ole::S_OK;
    }
    return running;
}

int QuitsOf(std::string_view className) {
    int quits = 0;
    for (const ole::JournalEntry& e : ole::Journal().Calls("Quit", className))
        quits += e.error == ole::S_OK;
    return quits;
}

class OfficeAddInsTest : public win::testing::TempDriveTest {
  protected:
    void SetUp() override {
        TempDriveTest::SetUp();
        gState = OfficeState();
        ole::RegisterServer(
            {"Word.Application", ole::Guid::Of("{000209FF-0000-0000-C000-000000000046}"),
             "WINWORD.EXE", [](const std::shared_ptr<ole::ServerProcess>& process) {
                 auto word = std::make_shared<WordApp>(process);
                 word->templateLoaded_ =
                     win::FileExists(win::WideToUtf8(gState.wordStartup) + "\\Fellan.dot");
                 return word;
             }});
        ole::RegisterServer({"Excel.Application",
                             ole::Guid::Of("{00024500-0000-0000-C000-000000000046}"), "EXCEL.EXE",
                             [](const std::shared_ptr<ole::ServerProcess>& process) {
                                 return std::make_shared<ExcelApp>(process);
                             }});
        ole::RegisterServer(
            {"PowerPoint.Application", ole::Guid::Of("{91493441-5A91-11CF-8700-00AA0060263B}"),
             "POWERPNT.EXE", [](const std::shared_ptr<ole::ServerProcess>& process) {
                 return std::make_shared<PowerPointApp>(process);
             }});
        ASSERT_TRUE(win::ForceDirectories("C:\\Office\\Word\\Startup"));
        ASSERT_TRUE(win::ForceDirectories("C:\\Office\\Excel\\XLStart"));
        writeFile("C:\\Tavilo\\Kormel\\Fellan.dot", "new template");
        writeFile("C:\\Tavilo\\Kormel\\Grisbe.xla", "new workbook");
        writeFile("C:\\Tavilo\\Kormel\\Morrick.ppa", "add-in");
        ole::Journal().Start();
    }
    void TearDown() override {
        ole::Journal().Stop();
        EXPECT_EQ(RunningOffice(), 0) << "an Office instance was left running";
        for (const char* progId : kOfficeProgIds) ole::UnregisterServer(progId);
        TempDriveTest::TearDown();
    }
};

constexpr char kInstallDir[] = "C:\\Tavilo\\";

TEST_F(OfficeAddInsTest, WordGetsTheTemplateAndRunsItsMacroOnceInAFreshWord) {
    writeFile("C:\\Office\\Word\\Startup\\Fellan.dot", "old template");
    setup::InstallWord(true, kInstallDir);
    EXPECT_EQ(readFile("C:\\Office\\Word\\Startup\\Fellan.dot"), "new template");
    EXPECT_EQ(gState.toolBarsMade, 1);
    EXPECT_EQ(QuitsOf("WordApplication"), 2);  // the probe and the macro's Word both quit

    setup::InstallWord(true, kInstallDir);  // again: copied again, macro run again
    EXPECT_EQ(gState.toolBarsMade, 2);
}

TEST_F(OfficeAddInsTest, ExcelGetsTheWorkbookInItsStartupFolder) {
    writeFile("C:\\Office\\Excel\\XLStart\\Grisbe.xla", "old workbook");
    setup::InstallExcel(true, kInstallDir);
    EXPECT_EQ(readFile("C:\\Office\\Excel\\XLStart\\Grisbe.xla"), "new workbook");
    EXPECT_EQ(QuitsOf("ExcelApplication"), 1);
}

TEST_F(OfficeAddInsTest, PowerPointAddInIsAddedAndLoaded) {
    setup::InstallPoint(true, kInstallDir);
    ASSERT_EQ(gState.powerPointAddIns.count(u"Morrick"), 1u);
    const auto& addIn = gState.powerPointAddIns.at(u"Morrick");
    EXPECT_EQ(addIn.path, u"C:\\Tavilo\\Kormel\\Morrick.ppa");
    EXPECT_EQ(addIn.autoLoad, 1);
    EXPECT_EQ(addIn.loaded, 1);
    const auto puts = ole::Journal().Calls("AutoLoad", "AddIn");
    ASSERT_EQ(puts.size(), 1u);

    setup::InstallPoint(false, kInstallDir);
    EXPECT_EQ(gState.powerPointAddIns.at(u"Morrick").autoLoad, 0);
    EXPECT_EQ(gState.powerPointAddIns.at(u"Morrick").loaded, 0);
    EXPECT_EQ(QuitsOf("PowerPointApplication"), 2);
}

TEST_F(OfficeAddInsTest, PowerPointQuitsWhenTheAddInCannotBeAddedOrIsAbsent) {
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Morrick.ppa"));
    setup::InstallPoint(true, kInstallDir);
    EXPECT_TRUE(gState.powerPointAddIns.empty());
    setup::InstallPoint(false, kInstallDir);
    EXPECT_TRUE(gState.powerPointAddIns.empty());
    EXPECT_EQ(QuitsOf("PowerPointApplication"), 2);  // TearDown: nothing left running
}

TEST_F(OfficeAddInsTest, NothingHappensWithoutOfficeOrWithoutItsFiles) {
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::NotInstalled);
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    setup::InstallPoint(true, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Office\\Excel\\XLStart\\Grisbe.xla"));
    for (const char* progId : kOfficeProgIds)
        ole::SetServerState(progId, ole::ServerState::Installed);

    // Office there, the add-in set missing: Word's macro finds no template and Word still quits.
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Fellan.dot"));
    ASSERT_TRUE(win::DeleteFile("C:\\Tavilo\\Kormel\\Grisbe.xla"));
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    EXPECT_EQ(gState.toolBarsMade, 0);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Office\\Excel\\XLStart\\Grisbe.xla"));
}

TEST_F(OfficeAddInsTest, AnEmptyStartupFolderWritesNothingAtTheDriveRoot) {
    gState.wordStartup.clear();
    gState.excelStartup.clear();
    setup::InstallWord(true, kInstallDir);
    setup::InstallExcel(true, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Fellan.dot"));
    EXPECT_FALSE(win::FileExists("C:\\Grisbe.xla"));
    EXPECT_EQ(QuitsOf("WordApplication"), 2);
}

TEST_F(OfficeAddInsTest, RemovingFromWordAndExcelOnlyAsksForTheirFolders) {
    setup::InstallWord(false, kInstallDir);
    setup::InstallExcel(false, kInstallDir);
    EXPECT_FALSE(win::FileExists("C:\\Office\\Word\\Startup\\Fellan.dot"));
    EXPECT_EQ(QuitsOf("WordApplication"), 1);
    EXPECT_TRUE(ole::Journal().Calls("Run").empty());
}

}  // namespace

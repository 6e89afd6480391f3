/*
 * Tests for setup's UTools helpers. IsInstallFileExt sorts file names by their last extension and
 * a leading tilde, and ListInstallFiles appends the suite files found directly in one folder to a
 * caller's vector. OfficeRunningMessage fills a message and returns true only while an Office
 * application of the given kind runs. The Office tests give every test its own temporary drive and
 * register five quit-only OLE servers. They create objects by ProgID and end them with Quit. One
 * test forks a child that holds a Word, so that an object running in another process is seen.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../QuitOnlyApplication.h"
#include "../conversion/IconvOracle.h"
#include "ole/automation/Automation.h"
#include "setup/Convert.h"
#include "setup/UTools.h"
#include "win/Files.h"
#include "win/testing/TempDrive.h"

namespace {

using setup::IsInstallFileExt;
using setup::ListInstallFiles;
using setup::OfficeRunningMessage;

// Only the last extension counts ("archive.tar.dll" is in, "a.dll.bak" is out), the case does not
// matter ("TTF", "DLL"), and a bare ".dll" still counts; a trailing ";" or a partial extension
// does not match.
TEST(IsInstallFileExt, SuiteFilesByLastExtensionAndNoLeadingTilde) {
    struct Case {
        const char* name;
        bool suite;
    };
    const Case cases[] = {
        {"arial.TTF", true},     {"Data.edb", true},   {"Tavilo.exe", true},
        {"Fellan.dot", true},    {"Grisbe.xla", true}, {"Morrick.ppa", true},
        {"Brenlo.DLL", true},    {".dll", true},       {"archive.tar.dll", true},
        {"~WRL0001.dot", false}, {"readme", false},    {"notes.txt", false},
        {"x.ex", false},         {"x.xe", false},      {"x.dl", false},
        {"x.", false},           {"a.dll.bak", false}, {"exe", false},
        {"x.exe;", false},       {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInstallFileExt(c.name), c.suite) << c.name;
}

class ListInstallFilesTest : public win::testing::TempDriveTest {};

// b.doc fails on its extension and ~c.dll on its tilde; d.dll is a folder, so neither it nor the
// file inside it is listed, while the hidden system font still is.
TEST_F(ListInstallFilesTest, ListsOnlySuiteFilesDirectlyInTheFolder) {
    writeFile("C:\\Tavilo\\Font\\a.exe", "1");
    writeFile("C:\\Tavilo\\Font\\b.doc", "2");
    writeFile("C:\\Tavilo\\Font\\~c.dll", "3");
    writeFile("C:\\Tavilo\\Font\\d.dll\\inner.ttf", "4");
    writeFile("C:\\Tavilo\\Font\\Hidden.TTF", "5");
    ASSERT_TRUE(win::SetFileAttributes("C:\\Tavilo\\Font\\Hidden.TTF",
                                       win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM));

    // The "kept" entry shows that results are appended after what the vector holds, each as the
    // given folder followed by the file name.
    std::vector<std::string> list{"kept"};
    ListInstallFiles(list, "C:\\Tavilo\\Font\\");
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "C:\\Tavilo\\Font\\a.exe",
                                              "C:\\Tavilo\\Font\\Hidden.TTF"}));

    // Nothing is deduplicated: 1 kept + 2 + 2 gives 5.
    ListInstallFiles(list, "C:\\Tavilo\\Font\\");  // appends again: callers clear
    EXPECT_EQ(list.size(), 5u);
}

// An existing empty folder, a missing one and an unmapped drive all return without adding
// anything.
TEST_F(ListInstallFilesTest, MissingOrEmptyFolderAppendsNothing) {
    ASSERT_TRUE(win::CreateDirectory("C:\\Empty"));
    std::vector<std::string> list;
    ListInstallFiles(list, "C:\\Empty\\");
    ListInstallFiles(list, "C:\\Missing\\");
    ListInstallFiles(list, "Q:\\Unmapped\\");
    EXPECT_TRUE(list.empty());
}

struct OfficeServer {
    const char* progId;
    const char* guid;
    const char* exeName;
};

// The kinds 1, 2, 3, 6 and 7 in KindCases match these five ProgIDs in this order.
constexpr OfficeServer kServers[] = {
    {"Word.Application", "{00000001-5E70-4B2D-9C1A-7A0C3D2E4F51}", "WINWORD.EXE"},
    {"Excel.Application", "{00000002-5E70-4B2D-9C1A-7A0C3D2E4F51}", "EXCEL.EXE"},
    {"PowerPoint.Application", "{00000003-5E70-4B2D-9C1A-7A0C3D2E4F51}", "POWERPNT.EXE"},
    {"Outlook.Application", "{00000006-5E70-4B2D-9C1A-7A0C3D2E4F51}", "OUTLOOK.EXE"},
    {"Access.Application", "{00000007-5E70-4B2D-9C1A-7A0C3D2E4F51}", "MSACCESS.EXE"},
};

// The parsed GUID is dereferenced, so every guid string here must parse; each created object is a
// QuitOnlyApplication tied to its server process.
void RegisterOfficeServers() {
    for (const OfficeServer& server : kServers) {
        ole::RegisterServer({server.progId, *ole::Guid::Parse(server.guid), server.exeName,
                             [](const std::shared_ptr<ole::ServerProcess>& process) {
                                 return std::make_shared<ole_test::QuitOnlyApplication>(process);
                             }});
    }
}

// The running objects that the suite's programs share live on drive C:, so every
// test has a drive of its own.
class OfficeRunningTest : public win::testing::TempDriveTest {
  protected:
    // The drive comes first so the servers register on it; TearDown undoes the two steps in
    // reverse.
    void SetUp() override {
        TempDriveTest::SetUp();
        RegisterOfficeServers();
    }
    void TearDown() override {
        for (const OfficeServer& server : kServers) ole::UnregisterServer(server.progId);
        TempDriveTest::TearDown();
    }
};

// Another program of the suite with Word running: it reports on the pipe once Word
// runs and then waits to be killed.
pid_t StartWordInAnotherProgram(int& readEnd) {
    // If pipe or fork fails, -1 comes back and the test's ASSERT_GT stops it.
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RegisterOfficeServers();
        // The child never leaves this scope, so the object stays alive until the parent's SIGKILL.
        const ole::Variant word = ole::CreateOleObject("Word.Application");
        const char ready = 'r';
        if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    // The parent has closed its write end, so a child that dies before writing makes read return 0
    // instead of blocking.
    readEnd = fds[0];
    return pid;
}

// Kind, the ProgID that runs it, Setup's text as shown and Kormel's text.
struct KindCase {
    int kind;
    const char* progId;
    std::u16string setupShown;
    std::string kormel;
};

// Built once on first use; kinds 1 to 3 show Vietnamese text from Setup but English from Kormel,
// while 6 and 7 give the same English in both.
const std::vector<KindCase>& KindCases() {
    static const std::vector<KindCase> cases = {
        {1, "Word.Application", u"Có tiến trình Word đang chạy trong Hệ thống!",
         "Word is running!"},
        {2, "Excel.Application", u"Có tiến trình Excel đang chạy trong Hệ thống!",
         "Excel is running!"},
        {3, "PowerPoint.Application", u"Có tiến trình PowerPoint đang chạy trong Hệ thống!",
         "Powerpoint is running!"},
        {6, "Outlook.Application", u"Outlook is running!", "Outlook is running!"},
        {7, "Access.Application", u"Access is running!", "Access is running!"},
    };
    return cases;
}

TEST_F(OfficeRunningTest, EachKindWarnsOnlyWhileItsApplicationRuns) {
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.kind);
        // Starting from "left over" proves that a false result also empties the message.
        std::string msg = "left over";
        EXPECT_FALSE(OfficeRunningMessage(msg, c.kind));
        EXPECT_EQ(msg, "");

        ole::Variant app = ole::CreateOleObject(c.progId);
        ASSERT_TRUE(OfficeRunningMessage(msg, c.kind));
        // The raw message is TCVN bytes, so it is decoded before comparing; the next test checks
        // the bytes themselves.
        EXPECT_EQ(setup::TcvnToWide(msg), c.setupShown);
        ASSERT_TRUE(OfficeRunningMessage(msg, c.kind, setup::RunningTexts::Kormel));
        EXPECT_EQ(msg, c.kormel);
        for (const KindCase& other : KindCases()) {
            if (other.kind == c.kind) continue;
            EXPECT_FALSE(OfficeRunningMessage(msg, other.kind)) << other.kind;
        }
        app.Call("Quit");
        EXPECT_FALSE(OfficeRunningMessage(msg, c.kind));
        EXPECT_EQ(msg, "");
    }
}

TEST_F(OfficeRunningTest, SetupTextsAreTcvn3Bytes) {
    ole::Variant word = ole::CreateOleObject("Word.Application");
    std::string msg;
    ASSERT_TRUE(OfficeRunningMessage(msg, setup::kOfficeWord));
    EXPECT_EQ(msg, tavilo::testing::EncodeWith("TCVN5712-1",
                                               u"Có tiến trình Word đang chạy trong Hệ thống!"));
    word.Call("Quit");
}

// All five servers run here, so a false result can only come from the kind being outside the
// table.
TEST_F(OfficeRunningTest, KindsOutsideTheTableNeverWarn) {
    std::vector<ole::Variant> everything;
    for (const OfficeServer& server : kServers)
        everything.push_back(ole::CreateOleObject(server.progId));
    for (int kind : {0, 4, 5, 8, 100, -1}) {
        std::string msg = "left over";
        EXPECT_FALSE(OfficeRunningMessage(msg, kind)) << kind;
        EXPECT_EQ(msg, "");
    }
    for (ole::Variant& app : everything) app.Call("Quit");
}

TEST_F(OfficeRunningTest, WordRunningInAnotherProgramWarnsUntilThatProgramEnds) {
    int readEnd = -1;
    const pid_t other = StartWordInAnotherProgram(readEnd);
    ASSERT_GT(other, 0);
    char ready = 0;
    const bool started = ::read(readEnd, &ready, 1) == 1;
    ::close(readEnd);
    std::string msg;
    // Both results are saved before the kill, so the child is always killed and reaped before any
    // ASSERT can end the test.
    const bool warned = OfficeRunningMessage(msg, setup::kOfficeWord);
    const bool excelWarned = OfficeRunningMessage(msg, setup::kOfficeExcel);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(warned);
    EXPECT_FALSE(excelWarned);
    // The child died without Quit, yet Word no longer counts as running.
    EXPECT_FALSE(OfficeRunningMessage(msg, setup::kOfficeWord));  // killed: its entry is stale
}

TEST_F(OfficeRunningTest, UnknownOrUninstalledProgIdCountsAsNotRunning) {
    EXPECT_FALSE(setup::IsOleObjectActive("Nothing.Application"));
    EXPECT_FALSE(setup::IsOleObjectActive(""));
    ole::Variant word = ole::CreateOleObject("Word.Application");
    // The ProgID is matched without regard to case.
    EXPECT_TRUE(setup::IsOleObjectActive("WORD.APPLICATION"));
    // Word's object still exists, but a server marked NotInstalled counts as not running.
    ole::SetServerState("Word.Application", ole::ServerState::NotInstalled);
    std::string msg;
    EXPECT_FALSE(OfficeRunningMessage(msg, setup::kOfficeWord));
}

}  // namespace

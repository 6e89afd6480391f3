// Program files on the mapped drives: written programs can be started, a running
// program holds its file, a program knows its own file name, and Windows command
// lines start what they name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace win;
using namespace std::chrono_literals;

namespace {

class ProgramFilesTest : public win::testing::TempDriveTest {
  protected:
    bool executable(std::string_view path) const {
        struct stat st {};
        return ::stat(host(path).c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
    }
    // Waits for the ".ran" file a marker program leaves beside itself; "" when none came.
    std::string waitForRun(std::string_view program) const {
        const fs::path ran = host(program).string() + ".ran";
        for (int i = 0; i < 1000 && !fs::exists(ran); ++i) std::this_thread::sleep_for(10ms);
        std::ifstream in(ran);
        std::ostringstream text;
        text << in.rdbuf();
        return fs::exists(ran) ? "ran:" + text.str() : "";
    }
};

// A program that writes its arguments, one a line, into "<its own file>.ran"; the
// file appears whole (renamed into place), so a reader never sees it half written.
constexpr std::string_view kMarkerProgram =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.ran\"\n";

std::string HostProgramBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Field n (1-based, as in proc(5)) of /proc/<pid>/stat.
std::string StatField(ProcessId pid, int n) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= n; ++i) rest >> field;
    return field;
}

TEST_F(ProgramFilesTest, ProgramsWrittenCopiedOrRenamedThroughTheLayerCanRun) {
    ASSERT_TRUE(ForceDirectories("C:\\Tavilo"));
    ASSERT_TRUE(WriteWholeFile("C:\\Tavilo\\Tool.exe", HostProgramBytes("/bin/sleep")));
    ASSERT_TRUE(WriteWholeFile("C:\\Tavilo\\UnInstall.zip", "PK"));
    ASSERT_TRUE(WriteWholeFile("C:\\Tavilo\\notes.txt", "text"));
    EXPECT_TRUE(executable("C:\\Tavilo\\Tool.exe"));
    EXPECT_FALSE(executable("C:\\Tavilo\\UnInstall.zip"));
    EXPECT_FALSE(executable("C:\\Tavilo\\notes.txt"));

    ASSERT_TRUE(MoveFile("C:\\Tavilo\\UnInstall.zip", "C:\\Tavilo\\UnInstall.exe"));
    EXPECT_TRUE(executable("C:\\Tavilo\\UnInstall.exe"));
    ASSERT_TRUE(WriteWholeFile("C:\\Tavilo\\new.tmp", "new"));  // an update replacing it
    ASSERT_TRUE(
        MoveFileEx("C:\\Tavilo\\new.tmp", "C:\\Tavilo\\UnInstall.exe", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(executable("C:\\Tavilo\\UnInstall.exe"));
    ASSERT_TRUE(CopyFile("C:\\Tavilo\\notes.txt", "C:\\Tavilo\\RUN.CMD", false));
    EXPECT_TRUE(executable("C:\\Tavilo\\RUN.CMD"));
    ASSERT_TRUE(SetFileAttributes("C:\\Tavilo\\Tool.exe", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(executable("C:\\Tavilo\\Tool.exe"));  // read-only keeps it runnable

    const auto pid = StartProgram("C:\\Tavilo\\Tool.exe", {"600"});
    ASSERT_TRUE(pid);
    ASSERT_TRUE(SetFileAttributes("C:\\Tavilo\\Tool.exe", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(DeleteFile("C:\\Tavilo\\Tool.exe"));  // held while it runs
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    ASSERT_TRUE(TerminateProcess(*pid, 0));
    for (int i = 0; i < 1000 && fs::exists("/proc/" + std::to_string(*pid)); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(DeleteFile("C:\\Tavilo\\Tool.exe"));
}

TEST_F(ProgramFilesTest, ModuleFileNameIsTheProgramsWindowsPathOrTheOverride) {
    EXPECT_EQ(GetModuleFileName(), "");  // the test program lies outside every drive
    SetModuleFileNameForTesting("C:\\Tavilo\\UnInstall.exe");
    EXPECT_EQ(GetModuleFileName(), "C:\\Tavilo\\UnInstall.exe");
    SetModuleFileNameForTesting("");
    EXPECT_EQ(GetModuleFileName(), "");
}

TEST_F(ProgramFilesTest, CommandLineStartsTheProgramItNames) {
    ASSERT_TRUE(ForceDirectories("C:\\Program Files\\Tool"));
    ASSERT_TRUE(WriteWholeFile("C:\\Program Files\\Tool\\tool.exe", kMarkerProgram));
    ASSERT_TRUE(WriteWholeFile("C:\\Program.exe", kMarkerProgram));
    STARTUPINFO startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info;

    // Unquoted, with blanks: the whole line names the file; "C:\Program" is never tried.
    ASSERT_TRUE(CreateProcess("", "C:\\Program Files\\Tool\\tool.exe", IDLE_PRIORITY_CLASS, "",
                              startup, info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(waitForRun("C:\\Program Files\\Tool\\tool.exe"), "ran:\n");
    EXPECT_FALSE(fs::exists(host("C:\\Program.exe").string() + ".ran"));
    fs::remove(host("C:\\Program Files\\Tool\\tool.exe").string() + ".ran");

    // Quoted, without extension, with arguments.
    ASSERT_TRUE(CreateProcess("", "\"C:\\Program Files\\Tool\\tool\" one \"two three\" 4\\\"5",
                              NORMAL_PRIORITY_CLASS, "", startup, info));
    EXPECT_EQ(waitForRun("C:\\Program Files\\Tool\\tool.exe"), "ran:one\ntwo three\n4\"5\n");

    // A program name given apart: every word after the first is an argument.
    ASSERT_TRUE(CreateProcess("C:\\Program.exe", "Program.exe -x", 0, "", startup, info));
    EXPECT_EQ(waitForRun("C:\\Program.exe"), "ran:-x\n");

    EXPECT_FALSE(CreateProcess("", "tool.exe", 0, "", startup, info));  // not a drive path
    EXPECT_FALSE(CreateProcess("", "C:\\missing.exe", 0, "", startup, info));
    EXPECT_EQ(info.dwProcessId, 0u);
}

TEST_F(ProgramFilesTest, IdlePriorityOnlyWhenAsked) {
    ASSERT_TRUE(WriteWholeFile("C:\\sleeper.exe", HostProgramBytes("/bin/sleep")));
    STARTUPINFO startup;
    PROCESS_INFORMATION idle, normal;
    ASSERT_TRUE(CreateProcess("", "C:\\sleeper.exe 600", IDLE_PRIORITY_CLASS, "", startup, idle));
    ASSERT_TRUE(CreateProcess("", "C:\\sleeper 600", NORMAL_PRIORITY_CLASS, "", startup, normal));
    EXPECT_EQ(StatField(idle.dwProcessId, 19), "19");
    EXPECT_EQ(StatField(normal.dwProcessId, 19), std::to_string(::getpriority(PRIO_PROCESS, 0)));
    EXPECT_FALSE(DeleteFile("C:\\sleeper.exe"));
    for (const ProcessId pid : {idle.dwProcessId, normal.dwProcessId}) {
        EXPECT_TRUE(TerminateProcess(pid, 0));
        for (int i = 0; i < 1000 && fs::exists("/proc/" + std::to_string(pid)); ++i)
            std::this_thread::sleep_for(5ms);
    }
}

TEST(CommandLine, SplitsLikeTheStartUpCodeOfWindowsPrograms) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"  a   b\t c ", {"a", "b", "c"}},
        {"\"C:\\Program Files\\x.exe\" -y", {"C:\\Program Files\\x.exe", "-y"}},
        {"a\"b c\"d", {"ab cd"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"\"", {""}},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(SplitCommandLine(line), words) << line;
}

}  // namespace

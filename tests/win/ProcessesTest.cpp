/*
 * Tests the process layer against what Linux reports under /proc. Snapshots list host processes by
 * their Windows path, or by bare file name when they lie outside every drive. A started program
 * runs in its own session at idle nice, holding only the null device and its own program file. A
 * running program's file refuses delete and overwrite until the process is reaped.
 * Pseudo-processes registered in this process show in snapshots and run their owner's callback
 * when terminated. The helpers read /proc/<pid> files and descriptor links, and the fixture maps
 * the Windows drives onto a scratch host folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace win;
using win::testing::RunningProgram;

namespace {

class ProcessesTest : public win::testing::TempDriveTest {};

// A process that has gone or a file that cannot be read yields an empty string, since nothing is
// inserted from a failed stream.
std::string ProcFile(ProcessId pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Field n (1-based, as in proc(5)) of /proc/<pid>/stat.
std::string StatField(ProcessId pid, int n) {
    const std::string stat = ProcFile(pid, "stat");
    // The command name in field 2 may itself hold spaces or parentheses, so parsing starts just
    // past the last ')' and its following blank, where field 3 begins. For example, n = 6 reads
    // state, ppid, pgrp and session in turn and keeps the session.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= n; ++i) rest >> field;
    return field;
}

// The pointer points into entries and is valid only while that vector lives.
const ProcessEntry* FindPid(const std::vector<ProcessEntry>& entries, ProcessId pid) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ProcessEntry& e) { return e.pid == pid; });
    return it == entries.end() ? nullptr : &*it;
}

TEST_F(ProcessesTest, SnapshotNamesHostProcessesByWindowsPathOrBareName) {
    RunningProgram word("C:\\Office\\QZPROG.EXE");
    ASSERT_TRUE(word.running());
    const auto entries = SnapshotProcesses();
    const ProcessEntry* started = FindPid(entries, word.pid());
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->exeFile, "C:\\Office\\QZPROG.EXE");
    // The test binary lies outside the mapped drives, so its entry carries only the file name that
    // /proc/self/exe links to.
    const ProcessEntry* self = FindPid(entries, static_cast<ProcessId>(::getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->exeFile,
              fs::read_symlink("/proc/self/exe").filename().string());  // outside every drive
}

// "fd target" lines of a process's open descriptors, sorted; a descriptor closed
// while reading is left out.
std::vector<std::string> OpenDescriptors(ProcessId pid) {
    std::vector<std::string> fds;
    std::error_code ec;
    // Any error while listing ends the loop, so a process that exits mid-read gives whatever was
    // gathered so far.
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        // A descriptor closed between listing and reading its link sets linkError and is skipped.
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError) fds.push_back(it->path().filename().string() + " " + target.string());
    }
    // Sorting is by string, so "10 ..." would come before "2 ..."; the expected list only uses
    // descriptors 0 to 3, where this does not matter.
    std::sort(fds.begin(), fds.end());
    return fds;
}

TEST_F(ProcessesTest, StartedProgramIsDetachedHiddenIdleAndHoldsOnlyItsOwnFile) {
    writeFile("C:\\inheritable.txt", "x");
    // Because this descriptor survives exec, the final descriptor check would show it in the child
    // if the start inherited it.
    const int inheritable = ::open(host("C:\\inheritable.txt").c_str(), O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inheritable, 0);
    RunningProgram word("C:\\Office\\QZPROG.EXE");
    ::close(inheritable);
    ASSERT_TRUE(word.running());
    const ProcessId pid = word.pid();
    EXPECT_EQ(StatField(pid, 6), std::to_string(pid));  // leads its own session: no terminal
    EXPECT_EQ(StatField(pid, 7), "0");                  // tty_nr
    EXPECT_EQ(StatField(pid, 19), "19");                // nice: idle
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), host("C:\\Office"));

    // The program may open files of its own while it starts up; once it settles only
    // the null device and its own program file are left.
    const std::vector<std::string> expected = {"0 /dev/null", "1 /dev/null", "2 /dev/null",
                                               "3 " + host("C:\\Office\\QZPROG.EXE").string()};
    std::vector<std::string> fds = OpenDescriptors(pid);
    // Polls up to 500 times at 10 ms, about five seconds; if the list never settles, the EXPECT
    // below reports the last reading.
    for (int i = 0; i < 500 && fds != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fds = OpenDescriptors(pid);
    }
    EXPECT_EQ(fds, expected);
}

TEST_F(ProcessesTest, RunningProgramFileCannotBeDeletedUntilTheProcessEnds) {
    RunningProgram word("C:\\Office\\QZPROG.EXE");
    ASSERT_TRUE(word.running());
    EXPECT_FALSE(DeleteFile("C:\\Office\\QZPROG.EXE"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(WriteWholeFile("C:\\Office\\QZPROG.EXE", "x"));
    writeFile("C:\\other.exe", "x");
    // Copying over a running program is refused with the same sharing error as a delete.
    EXPECT_FALSE(CopyFile("C:\\other.exe", "C:\\Office\\QZPROG.EXE", false));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    ASSERT_TRUE(TerminateProcess(word.pid(), 0));
    // The delete below is only expected to succeed once the process has ended.
    ASSERT_TRUE(word.waitUntilEnded());  // reaped: no zombie
    EXPECT_TRUE(DeleteFile("C:\\Office\\QZPROG.EXE"));
}

TEST_F(ProcessesTest, OwnProgramFileStaysLockedForTheRestOfTheProcess) {
    writeFile("C:\\Tavilo\\UnInstall.exe", "program");
    // The lower-case path names the mixed-case file, so the lookup ignores case; the hold lasts
    // for the rest of this test process.
    ASSERT_TRUE(HoldOwnProgramFile("c:\\tavilo\\uninstall.exe"));
    EXPECT_FALSE(DeleteFile("C:\\Tavilo\\UnInstall.exe"));
    EXPECT_FALSE(WriteWholeFile("C:\\Tavilo\\UnInstall.exe", "other"));
    EXPECT_EQ(ReadWholeFile("C:\\Tavilo\\UnInstall.exe"), "program");
    EXPECT_FALSE(HoldOwnProgramFile("C:\\Tavilo\\missing.exe"));
}

TEST_F(ProcessesTest, ProgramsThatCannotRunAreNotStarted) {
    writeFile("C:\\notes.txt", "not a program");
    EXPECT_FALSE(StartProgram("C:\\notes.txt"));
    EXPECT_FALSE(StartProgram("C:\\missing.exe"));
    // A path without a drive is refused before anything is run.
    EXPECT_FALSE(StartProgram("relative.exe"));
    writeFile("C:\\broken.exe", "#!/nonexistent/interpreter\n");
    // The file is made executable so that the start gets as far as exec in the child, where the
    // missing interpreter fails it.
    fs::permissions(host("C:\\broken.exe"), fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_FALSE(StartProgram("C:\\broken.exe"));  // exec fails in the child
    EXPECT_TRUE(DeleteFile("C:\\broken.exe"));     // and no lock is left behind
}

TEST(PseudoProcesses, AppearInSnapshotsAndTellTheirOwnerWhenTerminated) {
    int told = 0;
    const ProcessId excel = RegisterPseudoProcess("EXCEL.EXE", [&] { ++told; });
    const ProcessId point = RegisterPseudoProcess("POWERPNT.EXE", [&] { told += 10; });
    // 4194304 is 2^22, the highest pid_max that Linux allows.
    EXPECT_GT(excel, 4194304u);  // above every host process id
    EXPECT_NE(excel, point);
    EXPECT_TRUE(IsPseudoProcess(excel));
    EXPECT_FALSE(IsPseudoProcess(static_cast<ProcessId>(getpid())));
    auto entries = SnapshotProcesses();
    ASSERT_NE(FindPid(entries, excel), nullptr);
    EXPECT_EQ(FindPid(entries, excel)->exeFile, "EXCEL.EXE");

    // The two callbacks add 1 and 10, so told shows which one ran and how often; 1 here means only
    // excel's ran, once.
    EXPECT_TRUE(TerminateProcess(excel, 0));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(TerminateProcess(excel, 0));  // already gone
    EXPECT_EQ(FindPid(SnapshotProcesses(), excel), nullptr);

    UnregisterPseudoProcess(point);  // closed by its owner: nobody is told
    EXPECT_FALSE(TerminateProcess(point, 0));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(FindPid(SnapshotProcesses(), point), nullptr);
}

}  // namespace

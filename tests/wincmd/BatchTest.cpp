// The batch interpreter program run on a table of batch files: the files left on
// the drive, the exit code and the error lines are checked after each run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/Files.h"
#include "win/testing/TempDrive.h"
#include "wincmd/Batch.h"

// POSIX headers leave environ undeclared. It is read so the child gets the test's own environment,
// drive map included.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string errors;
};

// Runs "wincmd /c <batch>" with the test's drive map and the given loop cap.
Outcome RunInterpreter(const std::string& batch, long maxJumps, const fs::path& errorFile) {
    // Any inherited TAVILO_WINCMD_MAX_JUMPS is dropped before the new one is appended, so the
    // child sees exactly one value: the cap of the case.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("TAVILO_WINCMD_MAX_JUMPS="))
            environment.emplace_back(*entry);
    environment.push_back("TAVILO_WINCMD_MAX_JUMPS=" + std::to_string(maxJumps));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // argv and envp need mutable char pointers, hence the string copies kept alive until the
    // spawn.
    std::string program = WINCMD_PROGRAM, option = "/c", path = batch;
    char* argv[] = {program.data(), option.data(), path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded. Standard error goes to errorFile, truncated so a run never
    // sees the lines of the run before it.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // When the spawn fails, the outcome keeps its default exitCode of -1.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return outcome;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal also reads as -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errorFile);
    std::ostringstream text;
    text << in.rdbuf();
    outcome.errors = text.str();
    return outcome;
}

// A null errorText requires empty error output. maxJumps is the backward-jump cap, 5 unless the
// case sets it.
struct BatchCase {
    const char* name;
    std::vector<const char*> files;  // made before the run; a name ending in "\" is a folder
    std::vector<const char*> readOnly;
    std::string script;  // "{outside}" stands for a host file outside every drive
    int exitCode;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    const char* errorText = nullptr;  // a part of the error lines, when there must be one
    long maxJumps = 5;
};

// The loop jumps back while the program file still exists, and each "goto try" counts against the
// cap. Only the last line deletes the batch itself.
const std::string kRemoverBatch =
    ":try\r\n"
    "del \"C:\\Tavilo\\UnInstall.exe\"\r\n"
    "if exist \"C:\\Tavilo\\UnInstall.exe\" goto try\r\n"
    "del \"C:\\run.bat\"\r\n";

// With a read-only program and cap 3, the remover batch hits the cap before its last line, so both
// files stay and the exit code is kLoopCapReached. The Vietnamese case deletes "TH…" while the
// file is "Th…", so names must match regardless of case.
const std::vector<BatchCase> kCases = {
    {"the remover's batch deletes the program, then itself",
     {"C:\\Tavilo\\UnInstall.exe"},
     {},
     kRemoverBatch,
     wincmd::kCompleted,
     {"C:\\Tavilo\\"},
     {"C:\\Tavilo\\UnInstall.exe", "C:\\run.bat"}},
    {"a file that can never be deleted ends the loop at the cap",
     {"C:\\Tavilo\\UnInstall.exe"},
     {"C:\\Tavilo\\UnInstall.exe"},
     kRemoverBatch,
     wincmd::kLoopCapReached,
     {"C:\\Tavilo\\UnInstall.exe", "C:\\run.bat"},
     {},
     "Batch stopped",
     3},
    {"a quoted path with blanks and Vietnamese names, LF line ends",
     {"C:\\Th\xc6\xb0 m\xe1\xbb\xa5"
      "c\\b\xe1\xba\xa3n sao.exe",
      "C:\\keep.txt"},
     {},
     "@echo off\ndel \"C:\\TH\xc6\xb0 m\xe1\xbb\xa5"
     "c\\b\xe1\xba\xa3n sao.exe\"\n",
     wincmd::kCompleted,
     {"C:\\keep.txt"},
     {"C:\\Th\xc6\xb0 m\xe1\xbb\xa5"
      "c\\b\xe1\xba\xa3n sao.exe"}},
    {"labels, goto, if exist and if not exist in any letter case",
     {"C:\\a.txt", "C:\\b.txt", "C:\\never.txt"},
     {},
     "REM clean up\r\n@ECHO OFF\r\n\r\n"
     "IF EXIST C:\\A.TXT GOTO Found\r\n"
     "del C:\\never.txt\r\n"
     ":found\r\n"
     "  ERASE c:\\a.txt\r\n"
     "if not exist C:\\a.txt goto :END\r\n"
     "del C:\\b.txt\r\n"
     ":End\r\n",
     wincmd::kCompleted,
     {"C:\\b.txt", "C:\\never.txt"},
     {"C:\\a.txt"}},
    {"if exist is true for a folder; if not exist of a file does nothing",
     {"C:\\dir\\", "C:\\x.txt", "C:\\y.txt"},
     {},
     "if exist \"C:\\dir\" del C:\\x.txt\r\nif not exist C:\\y.txt del C:\\y.txt\r\n",
     wincmd::kCompleted,
     {"C:\\y.txt"},
     {"C:\\x.txt"}},
    {"goto :eof ends the batch",
     {"C:\\x.txt"},
     {},
     "goto :eof\r\ndel C:\\x.txt\r\n",
     wincmd::kCompleted,
     {"C:\\x.txt"},
     {}},
    {"a goto without its label ends the batch",
     {"C:\\x.txt"},
     {},
     "goto nowhere\r\ndel C:\\x.txt\r\n",
     wincmd::kFailed,
     {"C:\\x.txt"},
     {},
     "cannot find the batch label specified - nowhere"},
    {"an unknown command is reported and the batch goes on",
     {"C:\\x.txt"},
     {},
     "copy C:\\x.txt C:\\y.txt\r\ndel C:\\x.txt\r\n",
     wincmd::kCompleted,
     {},
     {"C:\\x.txt", "C:\\y.txt"},
     "'copy' is not recognized"},
    {"the batch deletes itself first and still runs to its end",
     {"C:\\x.txt"},
     {},
     "del C:\\run.bat\r\ndel C:\\x.txt\r\n",
     wincmd::kCompleted,
     {},
     {"C:\\run.bat", "C:\\x.txt"}},
    {"a read-only file is not deleted",
     {"C:\\x.txt"},
     {"C:\\x.txt"},
     "del C:\\x.txt\r\n",
     wincmd::kCompleted,
     {"C:\\x.txt"},
     {},
     "Access is denied."},
    {"paths off the mapped drives are refused",
     {"C:\\x.txt"},
     {},
     "del \"{outside}\"\r\n"
     "del C:\\..\\outside.txt\r\n"
     "del Z:\\outside.txt\r\n"
     "del outside.txt\r\n"
     "if not exist \"{outside}\" del C:\\x.txt\r\n",
     wincmd::kCompleted,
     {"C:\\x.txt"},
     {},
     "not on a mapped drive"},
};

// The search resumes after the inserted text, so a replacement containing the pattern is not
// replaced again. The last script holds "{outside}" twice, and both become the host path.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

TEST(Batch, TableOfBatchFiles) {
    for (const BatchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh drives, so the files and read-only flags of one case never reach
        // the next.
        win::testing::ScopedTempDrives drives;
        // The parent of the host root lies outside every mapped drive, so the refusal case aims at
        // this file. The check at the end of each case proves that no case removed it.
        const fs::path outside = drives.hostRoot().parent_path() / "outside.txt";
        std::ofstream(outside) << "outside";
        for (const char* file : c.files) {
            // A trailing backslash marks a folder, which is made together with its parents.
            if (std::string_view(file).ends_with('\\'))
                ASSERT_TRUE(win::ForceDirectories(file));
            else
                drives.writeFile(file, "x");
        }
        for (const char* file : c.readOnly)
            ASSERT_TRUE(win::SetFileAttributes(file, win::FILE_ATTRIBUTE_READONLY));
        // The batch is written last, at C:\run.bat, the path the scripts delete to remove
        // themselves.
        drives.writeFile("C:\\run.bat", Replace(c.script, "{outside}", outside.string()));

        const Outcome outcome =
            RunInterpreter("C:\\run.bat", c.maxJumps, drives.hostRoot().parent_path() / "err");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        for (const char* path : c.present)
            EXPECT_TRUE(win::FileExists(path) || win::DirectoryExists(path)) << path;
        for (const char* path : c.absent) EXPECT_FALSE(win::FileExists(path)) << path;
        if (c.errorText)
            EXPECT_NE(outcome.errors.find(c.errorText), std::string::npos) << outcome.errors;
        else
            EXPECT_EQ(outcome.errors, "");
        EXPECT_TRUE(fs::exists(outside));
    }
}

TEST(Batch, AMissingBatchFileFails) {
    win::testing::ScopedTempDrives drives;
    const fs::path errors = drives.hostRoot().parent_path() / "err";
    // Both fail: a batch missing from the drive, and a host path that is not a drive path.
    EXPECT_EQ(RunInterpreter("C:\\missing.bat", 5, errors).exitCode, wincmd::kFailed);
    EXPECT_EQ(RunInterpreter("/etc/passwd", 5, errors).exitCode, wincmd::kFailed);
}

// Runs in-process with a 50 ms pace and a cap of 4. The loop jumps back four times, waiting at
// least 4 × 50 = 200 ms, and prints "pass" five times before the next goto ends it with
// kLoopCapReached.
TEST(Batch, EachBackwardJumpWaitsThePace) {
    win::testing::ScopedTempDrives drives;
    std::ostringstream out;
    wincmd::Options options;
    options.pace = std::chrono::milliseconds(50);
    options.maxBackwardJumps = 4;
    options.out = &out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wincmd::RunBatch(":again\r\necho pass\r\ngoto again\r\n", options),
              wincmd::kLoopCapReached);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(out.str(), "pass\r\npass\r\npass\r\npass\r\npass\r\n");  // 4 jumps: 5 passes
}

}  // namespace

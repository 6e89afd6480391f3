// The self-deleting pattern of the remover, across real processes: a program on a
// mapped drive writes "$$$$$$$$.BAT" beside its own file and starts it hidden at
// idle priority; its file survives while it runs and goes, with the batch file,
// soon after it ends; no interpreter process is left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "win/Files.h"
#include "win/Processes.h"
#include "win/testing/RunningProgram.h"
#include "win/testing/TempDrive.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SelfDeleteTest : public win::testing::TempDriveTest {};

constexpr const char* kProgram = "C:\\Tavilo\\UnInstall.exe";
constexpr const char* kBatch = "C:\\Tavilo\\$$$$$$$$.BAT";

// Field n (1-based, as in proc(5)) of /proc/<pid>/stat; "" when the process is gone.
std::string StatField(win::ProcessId pid, int n) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return {};
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= n; ++i) rest >> field;
    return field;
}

bool Alive(win::ProcessId pid) {
    const std::string state = StatField(pid, 3);
    return !state.empty() && state != "Z" && state != "X";
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST_F(SelfDeleteTest, ProgramFileGoesWithTheBatchSoonAfterItsHolderEnds) {
    std::error_code ec;
    fs::create_directories(host("C:\\Tavilo"));
    fs::copy_file(HOLDER_PROGRAM, host(kProgram), ec);
    ASSERT_FALSE(ec) << ec.message();
    const auto holder = win::StartProgram(kProgram, {"C:\\batch.pid", "C:\\stop"});
    ASSERT_TRUE(holder);

    ASSERT_TRUE(WaitFor([] { return win::FileExists("C:\\batch.pid"); }, 10s));
    const auto interpreter = static_cast<win::ProcessId>(std::stoul(readFile("C:\\batch.pid")));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(interpreter) + "/exe"),
              fs::path(WINCMD_PROGRAM));
    EXPECT_EQ(StatField(interpreter, 19), "19");  // idle priority
    EXPECT_EQ(StatField(interpreter, 7), "0");    // no terminal

    // A few passes of the batch while the holder runs: its file stays.
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(win::FileExists(kProgram));
    EXPECT_TRUE(win::FileExists(kBatch));
    EXPECT_TRUE(Alive(interpreter));

    writeFile("C:\\stop", "");
    ASSERT_TRUE(WaitFor([&] { return !Alive(*holder); }, 10s));
    EXPECT_TRUE(WaitFor([] { return !win::FileExists(kProgram) && !win::FileExists(kBatch); }, 2s));
    EXPECT_TRUE(WaitFor([&] { return !Alive(interpreter); }, 2s));
    if (Alive(interpreter)) win::TerminateProcess(interpreter, 0);
}

TEST_F(SelfDeleteTest, BatchFilesStartThroughTheInterpreterAndAreNotHeld) {
    writeFile("C:\\x.txt", "x");
    writeFile("C:\\Jobs\\clean.bat", "del C:\\x.txt\r\ndel C:\\Jobs\\clean.bat\r\n");
    const auto started = win::StartProgram("C:\\jobs\\CLEAN.BAT");
    ASSERT_TRUE(started);
    EXPECT_TRUE(WaitFor([] { return !win::FileExists("C:\\x.txt"); }, 10s));
    EXPECT_TRUE(WaitFor([] { return !win::FileExists("C:\\Jobs\\clean.bat"); }, 10s));
    EXPECT_TRUE(WaitFor([&] { return !Alive(*started); }, 10s));
    EXPECT_FALSE(win::StartProgram("C:\\Jobs\\missing.bat"));
}

}  // namespace

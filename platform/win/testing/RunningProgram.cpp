#include "win/testing/RunningProgram.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "win/Paths.h"

namespace fs = std::filesystem;

namespace win::testing {

namespace {

constexpr const char* kHarmlessProgram = "/bin/sleep";

// The state letter of /proc/<pid>/stat, or 0 when there is no such process.
char ProcessState(ProcessId pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const std::size_t close = line.rfind(')');
    return (close == std::string::npos || close + 2 >= line.size()) ? 0 : line[close + 2];
}

}  // namespace

RunningProgram::RunningProgram(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) {
        ADD_FAILURE() << "not on a mapped drive: " << windowsPath;
        return;
    }
    std::error_code ec;
    fs::create_directories(host->parent_path(), ec);
    fs::copy_file(kHarmlessProgram, *host, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ADD_FAILURE() << "cannot copy " << kHarmlessProgram << ": " << ec.message();
        return;
    }
    const auto pid = StartProgram(windowsPath, {"600"});
    if (!pid) {
        ADD_FAILURE() << "cannot start " << windowsPath;
        return;
    }
    pid_ = *pid;
}

RunningProgram::~RunningProgram() {
    if (pid_ == 0) return;
    if (running()) ::kill(static_cast<pid_t>(pid_), SIGKILL);
    if (!waitUntilEnded()) ADD_FAILURE() << "process " << pid_ << " did not end";
}

bool RunningProgram::running() const {
    const char state = pid_ == 0 ? 0 : ProcessState(pid_);
    return state != 0 && state != 'Z' && state != 'X';
}

bool RunningProgram::waitUntilEnded(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Gone means reaped as well: a zombie still counts as left behind.
    while (pid_ != 0 && ProcessState(pid_) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One lock file for the whole machine: the turn must hold across the plain and the
// sanitized build and across test programs, which share nothing else.
OfficeProcessTurn::OfficeProcessTurn()
    : fd_(::open("/tmp/tavilo-office-process-turn.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) ADD_FAILURE() << "no turn for Office processes";
}

OfficeProcessTurn::~OfficeProcessTurn() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace win::testing

// Test support: a harmless real program under a Windows name, for tests of
// process snapshots, termination and program-file locks.
//
//   win::testing::RunningProgram word("C:\\Office\\WINWORD.EXE");  // on a temporary drive
//   ASSERT_TRUE(word.running());
//
// The host's sleep program is copied to the given path and started through
// win::StartProgram. The destructor ends it if it still runs and waits until it is
// gone, so no test leaves a process behind.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "win/Processes.h"

namespace win::testing {

class RunningProgram {
  public:
    explicit RunningProgram(std::string_view windowsPath);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // 0 when the program could not be started (the test has failed then).
    ProcessId pid() const { return pid_; }
    // True while the process exists and has not ended.
    bool running() const;
    // Waits until the process is gone; false when it still runs after the timeout.
    bool waitUntilEnded(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    ProcessId pid_ = 0;
};

// Held by every test that starts host processes named like the Office programs
// (WINWORD.EXE, ...) or ends such processes by name, as every conversion run does:
// those tests take turns, also across test programs and builds, so that one never
// ends another's processes. The turn is an exclusive lock on one host file.
class OfficeProcessTurn {
  public:
    OfficeProcessTurn();
    ~OfficeProcessTurn();
    OfficeProcessTurn(const OfficeProcessTurn&) = delete;
    OfficeProcessTurn& operator=(const OfficeProcessTurn&) = delete;

  private:
    int fd_;
};

}  // namespace win::testing

// Processes: a snapshot of the host's processes plus the pseudo-processes that
// in-process servers (the stand-in Office applications) register, and termination.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win {

using ProcessId = std::uint32_t;

struct ProcessEntry {
    ProcessId pid = 0;
    std::string exeFile;  // executable: a bare file name or a full path
};

// Host processes (from /proc) followed by the registered pseudo-processes.
std::vector<ProcessEntry> SnapshotProcesses();

// Terminates the process; true when it was ended. A host process gets SIGKILL (only
// when we may signal it); a pseudo-process's owner is told through its callback.
bool TerminateProcess(ProcessId pid, unsigned exitCode);

// A pseudo-process appears in snapshots under exeName (for example "WINWORD.EXE")
// until it is unregistered or terminated; onTerminate runs when it is terminated.
// Pseudo-process ids never collide with host process ids.
ProcessId RegisterPseudoProcess(std::string exeName, std::function<void()> onTerminate);
void UnregisterPseudoProcess(ProcessId pid);

}  // namespace win

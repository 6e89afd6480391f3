// Processes: a snapshot of the host's processes plus the pseudo-processes that
// in-process servers (the stand-in Office applications) register, and termination.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Starts a program detached and hidden: no terminal, standard streams on /dev/null,
// idle priority, no inherited descriptors, and no zombie left when it ends. The
// program is a Windows path on a mapped drive; its file stays locked against deletion
// and overwriting while it runs (see Files.h). workingFolder (a Windows path) defaults
// to the program's folder. Returns the new process's id, nullopt when it cannot start.
std::optional<ProcessId> StartProgram(std::string_view program,
                                      const std::vector<std::string>& arguments = {},
                                      std::string_view workingFolder = {});

// Keeps the file (a Windows path) locked as this process's own program file until the
// process ends, as Windows does for a running program. False when it cannot be locked.
bool HoldOwnProgramFile(std::string_view program);

}  // namespace win

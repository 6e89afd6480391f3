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
// Whether the id is one of this program's pseudo-processes (registered or not).
bool IsPseudoProcess(ProcessId pid);

// Starts a program detached and hidden: no terminal, standard streams on /dev/null,
// idle priority, no inherited descriptors, and no zombie left when it ends. The
// program is a Windows path on a mapped drive; its file stays locked against deletion
// and overwriting while it runs (see Files.h). A batch file (.bat, .cmd) runs through
// the batch interpreter (see BatchInterpreterPath) and is not locked, so it may delete
// itself. workingFolder (a Windows path) defaults to the program's folder. The
// environment is passed on as it is (the drive map included). Returns the new
// process's id, nullopt when it cannot start.
std::optional<ProcessId> StartProgram(std::string_view program,
                                      const std::vector<std::string>& arguments = {},
                                      std::string_view workingFolder = {});

// Process creation in the Windows form (the values Windows uses).
enum : unsigned { NORMAL_PRIORITY_CLASS = 0x20, IDLE_PRIORITY_CLASS = 0x40 };
enum : unsigned { STARTF_USESHOWWINDOW = 0x01 };
enum : unsigned short { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

struct STARTUPINFO {
    unsigned cb = sizeof(STARTUPINFO);
    unsigned dwFlags = 0;
    unsigned short wShowWindow = SW_SHOWNORMAL;
};

struct PROCESS_INFORMATION {
    ProcessId dwProcessId = 0;
};

// Starts the program of a Windows command line, as StartProgram does (detached, no
// terminal whatever the show flags say, no inherited descriptors, the program file
// held, batch files through the interpreter), at idle priority only when
// creationFlags hold IDLE_PRIORITY_CLASS.
//
// Without applicationName the program is the command line's first word: a quoted
// path, else the whole line when it names an existing file (a path with blanks
// need not be quoted), else the text up to the first blank; ".exe" is added to a
// name without extension. Further words are the arguments (blanks separate them,
// double quotes group them). With applicationName that is the program and every
// word of the command line after the first is an argument. Only drive paths start.
// currentDirectory (a Windows path) defaults to the program's folder. False, with
// GetLastError() set, when nothing was started.
bool CreateProcess(std::string_view applicationName, std::string_view commandLine,
                   unsigned creationFlags, std::string_view currentDirectory,
                   const STARTUPINFO& startup, PROCESS_INFORMATION& info);

// The words of a Windows command line: blanks and tabs separate them, double quotes
// group them (and are dropped), backslashes before a quote escape it the way
// programs' start-up code reads them.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The host program that runs batch files: $TAVILO_COMSPEC when set, else the
// interpreter built with the suite.
std::string BatchInterpreterPath();

// Keeps the file (a Windows path) locked as this process's own program file until the
// process ends, as Windows does for a running program. False when it cannot be locked.
// Holding one file twice takes one lock.
bool HoldOwnProgramFile(std::string_view program);

// The Windows path of this process's program file ("C:\Tavilo\UnInstall.exe"), or ""
// when it lies outside every mapped drive.
std::string GetModuleFileName();
// Test seam: GetModuleFileName answers path from now on; "" gives the real answer back.
void SetModuleFileNameForTesting(std::string path);

}  // namespace win

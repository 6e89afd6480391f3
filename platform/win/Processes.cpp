#include "win/Processes.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "win/HostPaths.h"

namespace fs = std::filesystem;

namespace win {

namespace {

struct PseudoProcess {
    std::string exeName;
    std::function<void()> onTerminate;
};

// Pseudo-process ids start above the largest id Linux hands out (4194304).
constexpr ProcessId kFirstPseudoId = 0x40000000;

struct PseudoTable {
    std::mutex mutex;
    std::map<ProcessId, PseudoProcess> processes;
    ProcessId nextId = kFirstPseudoId;
};

PseudoTable& Pseudo() {
    static PseudoTable table;
    return table;
}

bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The executable string of a host process: its Windows path when the program lies
// on a mapped drive, else the bare file name; the command name when the executable
// cannot be read (another user's process, a kernel thread).
std::string ExecutableOf(const fs::path& procEntry, const std::vector<Drive>& drives) {
    std::error_code ec;
    std::string exe = fs::read_symlink(procEntry / "exe", ec).string();
    if (!ec && !exe.empty()) {
        constexpr std::string_view deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.ends_with(deleted))
            exe.resize(exe.size() - deleted.size());
        if (auto windows = detail::ToWindowsPath(drives, exe)) return *windows;
        return fs::path(exe).filename().string();
    }
    std::ifstream comm(procEntry / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::vector<ProcessEntry> SnapshotProcesses() {
    std::vector<ProcessEntry> entries;
    const std::vector<Drive> drives = MappedDrives();
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsNumber(name)) continue;
        std::string exe = ExecutableOf(it->path(), drives);
        if (!exe.empty())
            entries.push_back({static_cast<ProcessId>(std::stoul(name)), std::move(exe)});
    }
    auto& table = Pseudo();
    std::lock_guard lock(table.mutex);
    for (const auto& [pid, process] : table.processes) entries.push_back({pid, process.exeName});
    return entries;
}

bool IsPseudoProcess(ProcessId pid) {
    return pid >= kFirstPseudoId;
}

bool TerminateProcess(ProcessId pid, unsigned /*exitCode*/) {
    std::function<void()> onTerminate;
    {
        auto& table = Pseudo();
        std::lock_guard lock(table.mutex);
        auto it = table.processes.find(pid);
        if (it != table.processes.end()) {
            onTerminate = std::move(it->second.onTerminate);
            table.processes.erase(it);
            // The owner is told outside the lock: it may register or unregister others.
        } else if (pid >= kFirstPseudoId) {
            return false;
        }
    }
    if (pid >= kFirstPseudoId) {
        if (onTerminate) onTerminate();
        return true;
    }
    // A host process ends at once; the kernel refuses processes we may not signal.
    return pid > 1 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

ProcessId RegisterPseudoProcess(std::string exeName, std::function<void()> onTerminate) {
    auto& table = Pseudo();
    std::lock_guard lock(table.mutex);
    const ProcessId pid = table.nextId++;
    table.processes[pid] = {std::move(exeName), std::move(onTerminate)};
    return pid;
}

void UnregisterPseudoProcess(ProcessId pid) {
    auto& table = Pseudo();
    std::lock_guard lock(table.mutex);
    table.processes.erase(pid);
}

}  // namespace win

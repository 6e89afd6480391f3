/*
 * Answers the program's own Windows path, preferring a test override held under a mutex, else
 * mapping the host executable named by /proc/self/exe onto the drive map.
 */
#include <filesystem>
#include <mutex>
#include <optional>

#include "win/Paths.h"
#include "win/Processes.h"

namespace win {

namespace {

struct ModuleOverride {
    std::mutex mutex;
    std::optional<std::string> path;
};

ModuleOverride& Override() {
    static ModuleOverride slot;
    return slot;
}

}  // namespace

std::string GetModuleFileName() {
    {
        auto& slot = Override();
        std::lock_guard lock(slot.mutex);
        if (slot.path) return *slot.path;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link or an executable outside every mapped drive gives "".
    if (ec) return {};
    return ToWindowsPath(self).value_or(std::string());
}

void SetModuleFileNameForTesting(std::string path) {
    auto& slot = Override();
    std::lock_guard lock(slot.mutex);
    // An empty path clears the override rather than storing "".
    if (path.empty())
        slot.path.reset();
    else
        slot.path = std::move(path);
}

}  // namespace win

#include "office/service/HeldDocument.h"

#include <stdexcept>

#include "win/Paths.h"

namespace office {

namespace {

// A read-only file, or one another program holds, cannot be replaced.
void CheckReplaceable(const std::string& path, const std::string& application) {
    if (!win::FileExists(path)) return;
    if (win::GetFileAttributes(path) & win::FILE_ATTRIBUTE_READONLY)
        throw std::runtime_error(application + " cannot save " + path + ": the file is read-only.");
    // Appending nothing is a write that changes nothing: the file layer refuses it
    // exactly when it would refuse replacing the file.
    if (!win::AppendToFile(path, ""))
        throw std::runtime_error(application + " cannot save " + path +
                                 ": the file is in use by another program.");
}

}  // namespace

std::string HostPathOf(const std::string& windowsPath) {
    const auto host = win::ToHostPath(windowsPath);
    if (!host) throw std::runtime_error("The path is not on a drive: " + windowsPath);
    return host->string();
}

void HeldDocument::SaveAs(const std::string& to, const std::string& application,
                          const std::function<void(const std::string& target)>& store) {
    const std::string target = HostPathOf(to);
    const bool own = target == host;  // its own hold must not stand in the way
    if (own) hold.release();
    try {
        CheckReplaceable(to, application);
        store(target);
    } catch (...) {
        if (own) hold = win::DenyWriteLock(path);
        throw;
    }
    path = to;
    host = target;
    hold = win::DenyWriteLock(path);
}

}  // namespace office

#include "Run.h"

namespace tavilo {

void RunConversion(TfrmMain&) {}

void TerminateOffice() {}

std::string AddTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + '\\';
}

void ForceFolderPath(const std::string&, const std::string&) {}

bool MoveToBackup(const std::string&, const std::string&, const std::string&) {
    return false;
}

std::uint8_t FileKindFromExtension(const std::string&) {
    return kNoFileKind;
}

}  // namespace tavilo

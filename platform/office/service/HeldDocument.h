// A document the office keeps open for a stand-in Office application, and the file it
// is now: held against writers and deletion while it is open, as the application
// holds its files. Saving it under another name makes it that file.
#pragma once

#include <functional>
#include <string>

#include "office/service/DocumentService.h"
#include "win/Files.h"

namespace office {

// The host path of a Windows drive path; std::runtime_error when it is on no drive.
std::string HostPathOf(const std::string& windowsPath);

struct HeldDocument {
    OfficeDocument office;
    std::string path;  // Windows path
    std::string host;
    win::DenyWriteLock hold;

    // Stores the document at the Windows path to through store(host path of to). Over its
    // own file the hold lets go for the store and comes back when it fails. An existing
    // file at to that is read-only or held by another program is refused first, in a
    // std::runtime_error that begins with application ("Word", "Excel").
    void SaveAs(const std::string& to, const std::string& application,
                const std::function<void(const std::string& target)>& store);
};

}  // namespace office

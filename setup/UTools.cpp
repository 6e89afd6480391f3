/*
 * Answers two questions for the installers. Is an Office application running? The kind is looked
 * up in kRunningChecks, automation is asked whether its ProgID has an active object, and the
 * caller's set of warning texts is picked. Which files of a component folder belong to the suite?
 * A file's extension is matched against kInstallFileExtensions, and one folder level is scanned.
 */
#include "setup/UTools.h"

#include "ole/automation/Servers.h"
#include "ole/automation/SharedRunningObjects.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/Paths.h"

namespace setup {
namespace {

// kind holds an OfficeKind value; OfficeRunningMessage returns setupText for RunningTexts::Setup
// and kormelText for RunningTexts::Kormel.
struct RunningCheck {
    int kind;
    const char* progId;
    const char* setupText;  // TCVN3 bytes where the text is Vietnamese
    const char* kormelText;
};

// The Vietnamese texts read "Có tiến trình Word (Excel, PowerPoint) đang chạy
// trong Hệ thống!".
constexpr RunningCheck kRunningChecks[] = {
    {kOfficeWord, "Word.Application",
     "C\xE3 ti\xD5n tr\xD7nh Word \xAE"
     "ang ch\xB9y trong H\xD6 th\xE8ng!",
     "Word is running!"},
    {kOfficeExcel, "Excel.Application",
     "C\xE3 ti\xD5n tr\xD7nh Excel \xAE"
     "ang ch\xB9y trong H\xD6 th\xE8ng!",
     "Excel is running!"},
    {kOfficePowerPoint, "Powerpoint.Application",
     "C\xE3 ti\xD5n tr\xD7nh PowerPoint \xAE"
     "ang ch\xB9y trong H\xD6 th\xE8ng!",
     "Powerpoint is running!"},
    {kOfficeOutlook, "Outlook.Application", "Outlook is running!", "Outlook is running!"},
    {kOfficeAccess, "Access.Application", "Access is running!", "Access is running!"},
};

// A kind missing from the table (4, 5 or any other) gives nullptr, so no application is asked and
// the message stays empty.
const RunningCheck* FindRunningCheck(int kind) {
    for (const RunningCheck& check : kRunningChecks)
        if (check.kind == kind) return &check;
    return nullptr;
}

}  // namespace

bool IsOleObjectActive(std::string_view progId) {
    try {
        const ole::Guid classId = ole::ProgIDToClassID(progId);
        ole::DispatchPtr active;
        // Only S_OK counts as running; any other result of the lookup gives false.
        return ole::GetActiveObjectInSuite(classId, active) == ole::S_OK;
    } catch (...) {  // whatever goes wrong, the application counts as not running
        return false;
    }
}

bool OfficeRunningMessage(std::string& msg, int kind, RunningTexts texts) {
    // msg is cleared first, so a kind that is unknown or not running leaves it empty and returns
    // false, whatever it held before.
    msg.clear();
    if (const RunningCheck* check = FindRunningCheck(kind);
        check && IsOleObjectActive(check->progId))
        msg = texts == RunningTexts::Setup ? check->setupText : check->kormelText;
    return !msg.empty();
}

bool IsInstallFileExt(std::string_view fileName) {
    // The extension is lower-cased, so "FELLAN.DOT" matches too: ".dot" plus ";" is found. A
    // non-empty extension implies a non-empty name, so front() is never read on an empty name.
    const std::string ext = win::LowerCase(win::ExtractFileExt(fileName));
    if (ext.empty() || fileName.front() == '~') return false;
    // Every entry is "*." + extension + ";", so ".ext;" occurs only for a listed one.
    return kInstallFileExtensions.find(ext + ";") != std::string_view::npos;
}

void ListInstallFiles(std::vector<std::string>& list, std::string_view folder) {
    // Mask 255 requests entries of every attribute, directories included, which the loop then
    // skips.
    constexpr std::uint32_t kEveryEntry = 255;
    win::FileSearch search;
    win::SearchRec found;
    const std::string pattern = std::string(folder) + "*.*";
    for (bool more = search.FindFirst(pattern, kEveryEntry, found); more;
         more = search.FindNext(found)) {
        if (found.name == "." || found.name == ".." || found.isDirectory()) continue;
        if (IsInstallFileExt(found.name)) list.push_back(std::string(folder) + found.name);
    }
    search.FindClose();
}

}  // namespace setup

/*
 * Ends processes by executable name using a process snapshot, does replace-all on 8-bit strings,
 * and shows a one-button message box.
 */
#include "engines/Task.h"

#include "win/CodePage.h"
#include "win/Dialogs.h"
#include "win/Processes.h"

namespace tavilo {

namespace {

// The executable string of a snapshot entry is compared as the system's fixed
// buffer holds it.
constexpr std::size_t kExeFileChars = 260;

// The part after the last "\" or ":", or the whole string.
std::string_view FileNamePart(std::string_view exe) {
    // For "C:\OFFICE\WINWORD.EXE" this gives "WINWORD.EXE", and for "C:WINWORD.EXE" it gives the
    // same.
    const std::size_t at = exe.find_last_of("\\:");
    return at == std::string_view::npos ? exe : exe.substr(at + 1);
}

bool MatchesName(std::string_view exe, std::string_view name) {
    // The comparison only sees what the fixed buffer could hold.
    exe = exe.substr(0, kExeFileChars);
    return win::UpperCase(FileNamePart(exe)) == name || win::UpperCase(exe) == name;
}

}  // namespace

std::int32_t KillProcessByName(std::string_view name) {
    std::int32_t result = 0;
    for (const win::ProcessEntry& entry : win::SnapshotProcesses()) {
        if (MatchesName(entry.exeFile, name)) result = win::TerminateProcess(entry.pid, 0) ? 1 : 0;
    }
    return result;
}

std::string ReplaceAllText(std::string_view text, std::string_view search,
                           std::string_view replacement) {
    // An empty search would be found at 0 every time and never advance the text.
    if (search.empty()) return std::string(text);
    std::string result;
    while (!text.empty()) {
        const std::size_t at = text.find(search);
        if (at == std::string_view::npos) {
            result += text;
            break;
        }
        result += text.substr(0, at);
        result += replacement;
        // Resuming after the match keeps the matches from overlapping: "aaa" with search "aa"
        // gives one replacement and a trailing "a".
        text.remove_prefix(at + search.size());
    }
    return result;
}

void ShowSuccessMessage(std::string_view text) {
    win::MessageBox(0, win::AnsiToWide(text), u"Success full", win::MB_OK);
}

}  // namespace tavilo

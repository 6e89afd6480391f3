// Routines the three installer programs share.
//
// Setup uses all of them; UnInstall the suite-file rules (IsInstallFileExt,
// ListInstallFiles); Kormel the running check with its English texts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// One resource of the program's own file to be written to disk. Names and types
// are looked up ignoring case.
struct UItem {
    std::string_view ResName;   // name of the resource
    const char* ResType;        // its custom type name
    std::string_view FileName;  // where its bytes go, relative to a folder the caller picks
};

// The add-in libraries and programs that Setup moves into the Windows folder, in
// the order it moves them.
inline constexpr std::array<std::string_view, 5> AddInPayloadFiles = {
    "Brenlo.dll",  // Word add-in library
    "Quismo.dll",  // Excel add-in library
    "Taddle.dll",  // PowerPoint add-in library
    "Dulmar.dll",  // the add-in set's code-table library
    "Sarnic.exe",  // the browser's toolbar-button program
};

// Which files of a component folder belong to the suite: every entry is "*." +
// extension + ";". Only such files are ever deleted by the installers, so the
// user's own files (documents, logs, Office's "~" temporaries) survive.
inline constexpr std::string_view kInstallFileExtensions =
    "*.exe;*.ttf;*.edb;*.dot;*.xla;*.ppa;*.dll;";

// Office kinds of the running check (the Tag of the Office check boxes).
enum OfficeKind : int {
    kOfficeWord = 1,
    kOfficeExcel = 2,
    kOfficePowerPoint = 3,
    kOfficeOutlook = 6,
    kOfficeAccess = 7,
};

// Whose warning texts OfficeRunningMessage gives: Setup's are Vietnamese in TCVN3
// bytes (shown through ShowVnMessage), Kormel's are English.
enum class RunningTexts { Setup, Kormel };

// True when an instance of the application registered under the ProgID runs and
// is registered as the active object, in this program or another of the suite. Any failure (unknown ProgID, no automation)
// counts as not running; nothing is reported.
bool IsOleObjectActive(std::string_view progId);

// msg becomes the warning text of the kind when that application runs, else "";
// true exactly when msg is not empty. A kind outside the table asks nothing.
bool OfficeRunningMessage(std::string& msg, int kind, RunningTexts texts = RunningTexts::Setup);

// A bare file name is a suite file: its lower-cased extension is in
// kInstallFileExtensions and it does not begin with "~".
bool IsInstallFileExt(std::string_view fileName);

// Appends folder + name for every suite file directly in folder (which ends in "\";
// nothing is inserted). Folders and other files are skipped, subfolders are not
// entered, list is not cleared, and a missing folder appends nothing.
void ListInstallFiles(std::vector<std::string>& list, std::string_view folder);

}  // namespace setup

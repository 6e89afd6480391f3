// The converter-wide state: one set of process-wide variables through which the
// wizard, the run and the engines talk to each other. Everything here lives for
// the whole program; at start strings are empty and numbers 0. The working code
// tables are in CodeTables.h, the change list in Conversion.h, the font list in
// FontList.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/CodeTables.h"
#include "win/Messages.h"

namespace tavilo {

// Roots mapping a source file to its target, ending in "\" and compared ignoring
// letter case: the wizard sets them lower-cased, a run to "c:\NON_UNICODE_BACKUP\"
// and "c:\".
extern std::string SourceRoot;       // where the source files lie (the backup tree in a run)
extern std::string DestinationRoot;  // where targets are written (the drive root in a run)
extern std::string ChosenFolder;     // the folder the user chose, as typed, ending in "\"

extern std::string UnicodeFontName;  // the Unicode font that replaces legacy fonts

// The run's source choice: a kind 0..7, or kKindNone to take each run's table
// from its font. Never a statement about which table is loaded (LoadedSourceKind).
extern CodeKind SourceKind;
extern CodeKind TargetKind;  // the run's target: Unicode precomposed or composite
// Bit k set for each source kind k of the run.
extern std::uint16_t SourceKindSet;

// The kind of the file being converted.
constexpr std::uint8_t kFileWord = 0;
constexpr std::uint8_t kFileExcel = 1;
constexpr std::uint8_t kFilePowerPoint = 2;
constexpr std::uint8_t kFileRichText = 3;
constexpr std::uint8_t kFileHtml = 4;
constexpr std::uint8_t kFileText = 5;
extern std::uint8_t FileKind;

// One byte per Conversion option, 1 when set; see ConversionOptions.h.
extern std::array<std::uint8_t, 12> ConvertOptions;

extern std::string CurrentPath;  // the file being converted (in the backup tree during a run)
extern std::string TargetPath;   // where the converted file is written
extern std::string TempFolder;   // the system's temporary folder, ending in "\"

// The documents chosen for a run, rebuilt on the wizard's second page: full paths
// in list order, the list row of each, and each one's Process column text.
extern std::vector<std::string> SelectedFiles;
extern std::vector<std::int32_t> ListIndexMap;
extern std::vector<std::string> FileStatuses;

extern std::uint8_t FileConverted;      // the current file's result, used as Boolean
extern std::int32_t OfficeFileCounter;  // Office documents opened since the last start

extern win::HWND ProgressWindow;  // the progress form
extern win::HWND MainWindow;      // the wizard form, which receives WM_FILE_RESULT

// Requests of the progress form, used as Booleans.
extern std::uint8_t Paused;
extern std::uint8_t AbortRequested;

// Sent to MainWindow once per file: wParam the file's index in SelectedFiles,
// lParam 0 when it was converted, 1 when it failed.
constexpr unsigned WM_FILE_RESULT = win::WM_USER + 6;

// Progress to ProgressWindow, sent (blocking) with win::SendMessage: (i, 0)
// when file i of SelectedFiles starts; (0, stage + 256 * count) for stage
// 1..4 of the current file; a first parameter equal to the number of files
// fills the bars and closes the window.
constexpr unsigned WM_CONVERT_PROGRESS = win::WM_USER + 3;

}  // namespace tavilo

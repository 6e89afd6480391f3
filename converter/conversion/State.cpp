/*
 * Defines the converter-wide variables declared in State.h; each starts empty or 0, FileKind
 * starting as the Word kind.
 */
#include "conversion/State.h"

namespace tavilo {

std::string SourceRoot;
std::string DestinationRoot;
std::string ChosenFolder;
std::string UnicodeFontName;

CodeKind SourceKind = 0;
CodeKind TargetKind = 0;
std::uint16_t SourceKindSet = 0;
std::uint8_t FileKind = kFileWord;
// Value-initialised, so all twelve option bytes start at 0, meaning unset.
std::array<std::uint8_t, 12> ConvertOptions{};

std::string CurrentPath;
std::string TargetPath;
std::string TempFolder;

std::vector<std::string> SelectedFiles;
std::vector<std::int32_t> ListIndexMap;
std::vector<std::string> FileStatuses;

std::uint8_t FileConverted = 0;
std::int32_t OfficeFileCounter = 0;

win::HWND ProgressWindow = 0;
win::HWND MainWindow = 0;

std::uint8_t Paused = 0;
std::uint8_t AbortRequested = 0;

}  // namespace tavilo

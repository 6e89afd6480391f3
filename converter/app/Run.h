// The conversion run behind "Chuyển đổi": backup, dispatch to the engines, log,
// summary and copy-back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavilo {

class TfrmMain;

// What Next on the third wizard page calls: the whole run.
void RunConversion(TfrmMain& wizard);

// Ends every running Word, Excel and PowerPoint process, in this order.
void TerminateOffice();

// The path with "\" appended unless it already ends in one.
std::string AddTrailingBackslash(const std::string& path);

// Creates base + every prefix of relative that ends in "\", where missing.
// Stops silently at the first failure; base itself is not created.
void ForceFolderPath(const std::string& base, const std::string& relative);

// Moves driveRoot + relative to backupRoot + relative. An existing copy at the
// backup place is first renamed to a free numbered name beside it, so no earlier
// backup is lost. True when the file now lies in the backup tree only; on any
// failure the original stays where it was, with its attributes.
bool MoveToBackup(const std::string& driveRoot, const std::string& backupRoot,
                  const std::string& relative);

// File kinds by extension (lower-cased); kNoFileKind when no engine fits.
constexpr std::uint8_t kNoFileKind = 0xFF;
std::uint8_t FileKindFromExtension(const std::string& path);

}  // namespace tavilo

// Fixtures for the stand-in Word over real files: .doc and .rtf files made from flat
// ODF sources by the program's own document service, and LibreOffice's own text export
// as an outside reader of what was saved.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "office/service/DocumentService.h"
#include "win/testing/TempDrive.h"

namespace wordfiles {

// Writes source to the host folder of C:\, loads it through the program's document
// service and stores it as C:\<name> in format; gives the Windows path.
std::string MakeWordFile(const win::testing::ScopedTempDrives& drives, const std::string& name,
                         const std::string& flatSource, office::FileFormat format);

// Each file (host paths) as LibreOffice exports it to the given kind ("txt:Text (encoded):UTF8",
// "html:HTML (StarWriter)"), by file name. Runs a soffice of its own, with a profile of its
// own, and waits for it.
std::map<std::string, std::string> Exported(const std::vector<std::string>& hostPaths,
                                            const std::string& conversion);

// A .doc file whose Word header says it is encrypted with a password: the bytes of
// the .doc at hostPath with the encryption flags set.
std::string PasswordProtected(const std::string& hostPath);

}  // namespace wordfiles

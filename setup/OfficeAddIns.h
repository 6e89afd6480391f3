// Registration of the suite's Office add-ins, as Setup does it once its files are
// on disk: the Word template into Word's startup folder with its macro run, the
// Excel add-in workbook into Excel's startup folder, the PowerPoint add-in added to
// (or unloaded from) PowerPoint's add-ins. Each application is started for the call
// through automation and quit again.
//
// Office missing, automation errors, a missing source file or startup folder leave
// the routine as if it had succeeded. An empty startup folder skips the copy, so
// nothing is ever written at a drive root. One thing is reported: a Word that could
// not keep the bar its macro made when it quit (no right to write the user's
// registry), since then the registration did not take.
#pragma once

#include <string_view>

#include "setup/AddInRemoval.h"

namespace setup {

// installDir holds the add-in set in its "Kormel\" folder (Setup's "C:\Tavilo\").
// What failed is named in the list returned ("Word: ...").
Failures InstallWord(bool add, std::string_view installDir);
void InstallExcel(bool add, std::string_view installDir);
// PowerPoint is quit on every path once it was started.
void InstallPoint(bool add, std::string_view installDir);

}  // namespace setup

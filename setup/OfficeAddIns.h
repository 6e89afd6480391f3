// Registration of the suite's Office add-ins, as Setup does it once its files are
// on disk: the Word template into Word's startup folder with its macro run, the
// Excel add-in workbook into Excel's startup folder, the PowerPoint add-in added to
// (or unloaded from) PowerPoint's add-ins. Each application is started for the call
// through automation and quit again.
//
// None reports anything: Office missing, automation errors, a missing source file
// or startup folder leave the routine as if it had succeeded. An empty startup
// folder skips the copy, so nothing is ever written at a drive root.
#pragma once

#include <string_view>

namespace setup {

// installDir holds the add-in set in its "Kormel\" folder (Setup's "C:\Tavilo\").
void InstallWord(bool add, std::string_view installDir);
void InstallExcel(bool add, std::string_view installDir);
// PowerPoint is quit on every path once it was started.
void InstallPoint(bool add, std::string_view installDir);

}  // namespace setup

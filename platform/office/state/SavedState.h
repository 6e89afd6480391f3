// What the stand-in Office applications keep between their instances, in the
// registry store (HKEY_CURRENT_USER, so it is shared by every program of the suite on
// the same drive):
//
//   Software\Microsoft\Office\<n>.0\<App>\Options        "STARTUP-PATH" (Word, Excel)
//   Software\Microsoft\Office\<n>.0\<App>\Command Bars   one string value per bar that
//                                                        is not as it comes: its controls,
//                                                        one per line
//   Software\Microsoft\Office\<n>.0\PowerPoint\AddIns\<name>
//                                                        "Path" (string), "AutoLoad" (0/1)
//
// <n> is the application's major version (11 for "11.0"). A bar stored under the name of
// a built-in bar is that bar with changed controls; any other stored bar is a custom one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "office/state/AddInFile.h"

namespace office::state {

// Names of bars, controls, macros and add-ins ignore the case of A-Z.
bool SameName(std::u16string_view a, std::u16string_view b);

// The leading number of a version text ("11.0" gives 11); 0 when there is none.
int MajorVersion(std::u16string_view version);

// The application's startup folder as the profile names it, without a final "\";
// the folder is made when missing. "" when the profile names none; throws
// std::runtime_error when the profile's registry cannot be read.
std::string StartupFolder(OfficeApp app, int version);

struct CommandBar {
    std::u16string name;
    bool builtIn = false;
    std::vector<std::u16string> controls;  // captions, in order
    bool operator==(const CommandBar&) const = default;
};

// The bars the application comes with, with their default controls.
std::vector<CommandBar> BuiltInBars(OfficeApp app);

// The bars as last saved: the built-in ones first (with their saved controls), then
// the custom ones.
std::vector<CommandBar> LoadCommandBars(OfficeApp app, int version);
// Saves what changed from before to after, bar by bar, so changes that another
// instance saved meanwhile to other bars stay. False when the registry may not be written.
bool SaveCommandBarChanges(OfficeApp app, int version, const std::vector<CommandBar>& before,
                           const std::vector<CommandBar>& after);

struct RegisteredAddIn {
    std::u16string name;  // the file's base name: "Morrick"
    std::u16string path;  // the full path it was added with
    bool autoLoad = false;
};

// Throws std::runtime_error when the registry cannot be read.
std::vector<RegisteredAddIn> LoadPowerPointAddIns(int version);
// Adds or replaces the entry of that name. Throws std::runtime_error when the registry
// may not be written.
void SavePowerPointAddIn(int version, const RegisteredAddIn& addIn);

}  // namespace office::state

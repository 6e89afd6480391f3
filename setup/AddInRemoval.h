// Removal of the suite's Office add-ins, shared by UnInstall and Kormel: the Word
// template and the Excel add-in workbook leave their application's startup folder,
// the built-in menu bar is reset (which drops every change made to it, not only the
// suite's) and the suite's command bar "Tavilo_1.3" is deleted; the PowerPoint
// add-in "Morrick" is unloaded and no longer loads at start.
//
// Each step that fails is named in the failures list (UTF-8 lines); what is
// already gone (the add-in file, the command bar, the PowerPoint add-in, an
// application that is not installed at all) is nothing to remove and no failure.
// Every instance a routine starts is quit again on every path, except the
// PowerPoint instance the caller hands in; an instance that could not keep its
// command bars when it quit is a failure too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ole/automation/Variant.h"

namespace setup {

using Failures = std::vector<std::string>;

// An add-in that lives in an application's startup folder.
struct StartupAddIn {
    std::string_view application;  // "Word", as failures name it
    const char* progId;            // "Word.Application"
    std::string_view file;         // "Fellan.dot"
    std::string_view menuBar;      // the built-in menu bar to reset
};
inline constexpr StartupAddIn kWordStartupAddIn{"Word", "Word.Application", "Fellan.dot",
                                                "Menu Bar"};
inline constexpr StartupAddIn kExcelStartupAddIn{"Excel", "Excel.Application", "Grisbe.xla",
                                                 "Worksheet Menu Bar"};

// True when the automation error says the application is not installed.
bool IsNotInstalled(const std::exception& error);
// The error's own text (UTF-8).
std::string Describe(const std::exception& error);

// Asks a new instance for its startup folder and quits it: the add-in's path there,
// or "" when the application gives no folder (nothing is then aimed at the root of
// a drive). Raises what the application raised.
std::string StartupAddInPath(const StartupAddIn& addIn);

// Waits 100 ms for the instance that asked to let go of its files, deletes the
// add-in from the startup folder, then resets the menu bar and deletes the suite's
// command bar in a second instance.
void RemoveStartupAddIn(const StartupAddIn& addIn, Failures& failures);

// Sets AutoLoad and then Loaded of the add-in "Morrick" to 0 in this PowerPoint.
void UnloadPowerPointAddIn(const ole::Variant& powerPoint, Failures& failures);

// Quits the instance; one that has ended already, or fails to quit, is left alone.
void QuitQuietly(const ole::Variant& application);
// Quits the instance whose changes the step needs kept (one that never started is
// nothing to quit): an error of Quit (the application could not keep its command
// bars) is named as a failure of that application ("Word").
void QuitNamingFailure(const ole::Variant& application, std::string_view name, Failures& failures);

}  // namespace setup

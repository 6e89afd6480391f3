/*
 * Removes the suite's Office add-ins through automation of each application, collecting problems
 * as text in failures instead of stopping. For a startup add-in it starts the application to read
 * its StartupPath and quits, deletes the add-in file found there, then starts it again to reset
 * the menu bar and delete the suite's command bar, and quits. An application whose class is not
 * registered counts as nothing to remove. QuitQuietly and QuitNamingFailure differ only in whether
 * a failed Quit is recorded; both skip an empty variant.
 */
#include "setup/AddInRemoval.h"

#include <chrono>
#include <thread>

#include "ole/automation/Automation.h"
#include "setup/Vocabulary.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace setup {
namespace {

// Prefixes the application name, giving "<application>: <what>".
std::string Named(const StartupAddIn& addIn, std::string_view what) {
    return std::string(addIn.application) + ": " + std::string(what);
}

// A collection's answer that there is no item of that name; any other error (the
// application could not read its list) says nothing about whether it is there.
bool IsNoSuchItem(const ole::OleException& error) {
    return error.Code() == ole::DISP_E_BADINDEX;
}

// Resets the built-in menu bar and deletes the suite's bar in a running instance.
void RemoveCommandBars(const ole::Variant& application, const StartupAddIn& addIn,
                       Failures& failures) {
    // Outside any try, so a failure here goes to the caller, which records it.
    const ole::Variant bars = application.Get("CommandBars");
    try {
        // A failed reset is recorded and the command bar is still dealt with.
        bars.Call("Item", win::Utf8ToWide(addIn.menuBar)).Call("Reset");
    } catch (const std::exception& error) {
        failures.push_back(Named(addIn, "the menu bar \"" + std::string(addIn.menuBar) +
                                            "\" was not reset: " + Describe(error)));
    }
    ole::Variant suiteBar;
    try {
        suiteBar = bars.Call("Item", win::Utf8ToWide(kCommandBarName));
    } catch (const ole::OleException& error) {
        if (!IsNoSuchItem(error))  // no such bar is nothing to delete
            failures.push_back(Named(addIn, "the command bar \"" + std::string(kCommandBarName) +
                                                "\" was not deleted: " + Describe(error)));
        // No bar was obtained, so there is nothing to delete.
        return;
    }
    try {
        suiteBar.Call("Delete");
    } catch (const std::exception& error) {
        failures.push_back(Named(addIn, "the command bar \"" + std::string(kCommandBarName) +
                                            "\" was not deleted: " + Describe(error)));
    }
}

}  // namespace

bool IsNotInstalled(const std::exception& error) {
    const auto* ole = dynamic_cast<const ole::OleException*>(&error);
    // Both COM codes mean the ProgID has no registered class, that is, the application is absent.
    return ole && (ole->Code() == ole::CO_E_CLASSSTRING || ole->Code() == ole::REGDB_E_CLASSNOTREG);
}

std::string Describe(const std::exception& error) {
    // The OLE description wins when present; other exceptions, or an empty description, give
    // what().
    if (const auto* ole = dynamic_cast<const ole::OleException*>(&error);
        ole && !ole->Description().empty())
        return win::WideToUtf8(ole->Description());
    return error.what();
}

std::string StartupAddInPath(const StartupAddIn& addIn) {
    const ole::Variant application = ole::CreateOleObject(addIn.progId);
    std::u16string folder;
    // If StartupPath cannot be read, the instance is quit before the error is rethrown.
    try {
        folder = application.Get("StartupPath").ToString();
    } catch (...) {
        QuitQuietly(application);
        throw;
    }
    application.Call("Quit");
    // An empty folder gives an empty path, which the caller takes as no file to delete.
    if (folder.empty()) return {};
    // A folder C:\X\STARTUP and file A.DOT give C:\X\STARTUP\A.DOT.
    return win::WideToUtf8(folder) + "\\" + std::string(addIn.file);
}

void RemoveStartupAddIn(const StartupAddIn& addIn, Failures& failures) {
    std::string target;
    try {
        target = StartupAddInPath(addIn);
    } catch (const std::exception& error) {
        // An absent application ends the removal silently, and it is not started again.
        if (!IsNotInstalled(error)) failures.push_back(Named(addIn, Describe(error)));
        return;
    }
    // The instance that was asked may still hold the add-in for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A missing file is not a failure; one that exists and will not delete is, and bar cleanup
    // goes on regardless.
    if (!target.empty() && win::FileExists(target) && !win::DeleteFile(target))
        failures.push_back(Named(addIn, target + " was not deleted"));

    // Declared outside the try so it can be quit after a failure; it stays empty if creation
    // fails, and QuitNamingFailure then does nothing.
    ole::Variant application;
    try {
        application = ole::CreateOleObject(addIn.progId);
        RemoveCommandBars(application, addIn, failures);
    } catch (const std::exception& error) {
        failures.push_back(Named(addIn, Describe(error)));
    }
    QuitNamingFailure(application, addIn.application, failures);
}

void UnloadPowerPointAddIn(const ole::Variant& powerPoint, Failures& failures) {
    ole::Variant addIn;
    try {
        // AutoLoad is cleared before Loaded so the add-in stays unloaded.
        addIn = powerPoint.Get("Addins").Call("item", win::Utf8ToWide(kPowerPointAddInName));
        addIn.Put("AutoLoad", ole::Variant(0));
        addIn.Put("Loaded", ole::Variant(0));
    } catch (const std::exception& error) {
        const auto* ole = dynamic_cast<const ole::OleException*>(&error);
        // Only a BADINDEX raised before addIn was assigned means it is not registered; the same
        // error from Put is a failure.
        if (addIn.IsEmpty() && ole && IsNoSuchItem(*ole)) return;  // not registered
        failures.push_back("PowerPoint: the add-in \"" + std::string(kPowerPointAddInName) +
                           "\" was not unloaded: " + Describe(error));
    }
}

void QuitQuietly(const ole::Variant& application) {
    // An empty variant means no instance was started.
    if (application.IsEmpty()) return;
    try {
        application.Call("Quit");
    } catch (...) {  // ended already, or it would not quit
    }
}

void QuitNamingFailure(const ole::Variant& application, std::string_view name, Failures& failures) {
    if (application.IsEmpty()) return;  // it never started
    try {
        application.Call("Quit");
    } catch (const std::exception& error) {
        failures.push_back(std::string(name) + ": " + Describe(error));
    }
}

}  // namespace setup

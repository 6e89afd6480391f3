// A temporary drive whose registry holds the default machine profile, with the
// suite's add-in files at hand, and helpers to end stand-in instances.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/state/AddInFile.h"
#include "office/state/SavedState.h"
#include "ole/automation/Automation.h"
#include "win/CodePage.h"
#include "win/Processes.h"
#include "win/testing/TempDrive.h"

namespace statetest {

using ole::ErrorOf;
using ole::Variant;

inline void WriteAddIn(const win::testing::ScopedTempDrives& drives, const std::string& path,
                       const office::state::AddInContent& content) {
    drives.writeFile(path, office::state::BuildAddInFile(content));
}

// Ends every live instance that runs as exeName the way a process kill does.
inline void KillInstances(std::string_view exeName) {
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (entry.exeFile == exeName) win::TerminateProcess(entry.pid, 1);
}

// The names of a bar collection's bars, and a bar's control captions, as lists.
inline std::vector<std::u16string> BarNames(const Variant& bars) {
    std::vector<std::u16string> names;
    for (int i = 1; i <= bars.Get("Count").ToInt32(); ++i)
        names.push_back(bars.Item(i).Get("Name").ToString());
    return names;
}
inline std::vector<std::u16string> Controls(const Variant& bar) {
    std::vector<std::u16string> captions;
    const Variant controls = bar.Get("Controls");
    for (int i = 1; i <= controls.Get("Count").ToInt32(); ++i)
        captions.push_back(controls.Item(i).Get("Caption").ToString());
    return captions;
}

inline std::vector<std::u16string> DefaultControls(office::state::OfficeApp app,
                                                   std::u16string_view bar) {
    for (const office::state::CommandBar& builtIn : office::state::BuiltInBars(app))
        if (builtIn.name == bar) return builtIn.controls;
    ADD_FAILURE() << "no built-in bar " << win::WideToUtf8(bar);
    return {};
}

}  // namespace statetest

// Test support: this test program's stand-in applications by executable name. A
// snapshot also lists host processes, among them the ones other test programs start
// under the same names (WINWORD.EXE, EXCEL.EXE, POWERPNT.EXE) while ctest runs them
// side by side: those are not this program's to count or to end.
#pragma once

#include <string_view>
#include <vector>

#include "win/Processes.h"

namespace tavilo_test {

inline std::vector<win::ProcessId> OwnProcessesNamed(std::string_view exeName) {
    std::vector<win::ProcessId> pids;
    for (const win::ProcessEntry& entry : win::SnapshotProcesses())
        if (win::IsPseudoProcess(entry.pid) && entry.exeFile == exeName) pids.push_back(entry.pid);
    return pids;
}

}  // namespace tavilo_test

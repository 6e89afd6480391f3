// A stand-in for a program that removes its own file, as the suite's remover does:
// started from a mapped drive, it writes "$$$$$$$$.BAT" beside its own file, starts
// it hidden at idle priority, and keeps running until it is told to stop.
//
//   holder <pid file> <stop file>      (both Windows paths)
//
// The interpreter's process id goes into the pid file; the holder ends as soon as
// the stop file exists (after a minute at the latest).
#include <chrono>
#include <string>
#include <thread>

#include "win/Files.h"
#include "win/Paths.h"
#include "win/Processes.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string self = win::GetModuleFileName();
    if (self.empty()) return 3;
    // As a GUI program of the suite does at start; the lock it inherited from
    // whoever started it holds the file as well.
    if (!win::HoldOwnProgramFile(self)) return 3;
    const std::string batch = win::ExtractFilePath(self) + "$$$$$$$$.BAT";
    const std::string script = ":try\r\ndel \"" + self + "\"\r\nif exist \"" + self +
                               "\" goto try\r\ndel \"" + batch + "\"\r\n";
    if (!win::WriteWholeFile(batch, script)) return 4;

    win::STARTUPINFO startup;
    startup.dwFlags = win::STARTF_USESHOWWINDOW;
    startup.wShowWindow = win::SW_HIDE;
    win::PROCESS_INFORMATION started;
    if (!win::CreateProcess("", batch, win::IDLE_PRIORITY_CLASS, "", startup, started)) return 5;
    if (!win::WriteWholeFile(argv[1], std::to_string(started.dwProcessId))) return 6;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!win::FileExists(argv[2]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

// A GUI program of the suite reduced to its start: it makes its application object,
// says so by writing the ready file, and runs until the stop file exists (a minute
// at the latest).
//
//   ui_program_holder <ready file> <stop file>      (both Windows paths)
#include <chrono>
#include <thread>

#include "ui/Application.h"
#include "win/Files.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    ui::Application app(argc, argv);
    if (!win::WriteWholeFile(argv[1], "ready")) return 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!win::FileExists(argv[2]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

// Writes the suite's add-in files into the host folder given as the only argument.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "office/state/AddInFile.h"

int main(int argc, char** argv) {
    // Any argument count but one folder gives the usage text and exit code 2, apart from 1 for a
    // failed write.
    if (argc != 2) {
        std::cerr << "usage: office_addin_files <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error_code overload does not throw, so a folder that cannot be made shows up as the
    // first failed write.
    std::filesystem::create_directories(folder, error);
    for (const office::state::NamedAddIn& addIn : office::state::SuiteAddInFiles()) {
        const std::string bytes = office::state::BuildAddInFile(addIn.content);
        std::ofstream out(folder / addIn.fileName, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream's failure state includes a failed open or write, so this stops at the first
        // unwritable file and leaves earlier files written.
        if (!out.flush()) {
            std::cerr << "office_addin_files: cannot write " << (folder / addIn.fileName) << "\n";
            return 1;
        }
    }
    return 0;
}

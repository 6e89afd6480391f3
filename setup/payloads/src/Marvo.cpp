// The diary program of the suite's payload: lists the entries of its data file
// Data.edb, which lies beside it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int, char** argv) {
    const std::filesystem::path data = std::filesystem::path(argv[0]).parent_path() / "Data.edb";
    std::ifstream in(data);
    std::string line;
    if (!std::getline(in, line) || line.rfind("MARVO-EDB", 0) != 0) {
        std::cerr << "Marvo: " << data << " is not a diary\n";
        return 1;
    }
    int entries = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::cout << line << '\n';
        ++entries;
    }
    std::cout << entries << " entries\n";
    return 0;
}

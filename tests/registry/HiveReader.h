// Test helper: what the independent hive reader (hive_reader.pl) finds in a hive.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace registry_test {

struct ReadValue {
    std::string name;
    std::string type;  // Parse::Win32Registry's number of the type, as text
    std::string data;
};

// The values of key (a path below the hive's root) in stored order; nullopt-like
// empty result with ok=false when the reader fails.
inline std::vector<ReadValue> ReadValuesIndependently(const std::filesystem::path& hive,
                                                      const std::string& key, bool& ok) {
    const std::string command =
        std::string("perl '") + HIVE_READER + "' dump '" + hive.string() + "' '" + key + "'";
    std::vector<ReadValue> values;
    FILE* pipe = ::popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe) return values;
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ok = ::pclose(pipe) == 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        start = end == std::string::npos ? output.size() : end + 1;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) {
            ok = false;
            continue;
        }
        values.push_back(
            {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return values;
}

}  // namespace registry_test

// Test helper: runs a shell command and keeps what it printed (standard output and
// standard error) with its exit status, for tests that ask an outside program.
#pragma once

#include <cstdio>
#include <string>

namespace tavilo_test {

struct CommandResult {
    int status = -1;  // as pclose returns it; 0 for a clean exit
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

}  // namespace tavilo_test

// Runs the other program of the suite that looks at the Office state
// (office_state_probe, see StateProbe.cpp) and gives what it printed.
#pragma once

#include <stdio.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace statetest {

inline std::string RunCommand(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return output;
    std::array<char, 512> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    return output;
}

// The probe sees the drive map of this test (TAVILO_DRIVES is inherited).
inline std::string Probe(std::string_view what, std::string_view probe) {
    return RunCommand(std::string(probe) + " " + std::string(what) + " 2>&1");
}

}  // namespace statetest

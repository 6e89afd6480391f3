// Replays a fuzz target's seed corpus through LLVMFuzzerTestOneInput, so the plain
// and sanitized builds run every seed without clang's fuzzer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz_test {

// Runs every file of the corpus folder through the target; returns how many ran.
inline int ReplayCorpus(const std::filesystem::path& corpus) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
            0);
        ++seeds;
    }
    return seeds;
}

}  // namespace fuzz_test

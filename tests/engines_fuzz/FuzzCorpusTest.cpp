// Replays the engines' fuzz target over its seed corpus, so the plain and sanitized
// builds run every seed through both engines without clang's fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(EnginesFuzzCorpusTest, EverySeedRunsThroughTheEngines) {
    const std::filesystem::path corpus = std::filesystem::path(TAVILO_TEST_DATA) / "fuzz/corpus";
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
    EXPECT_GE(seeds, 10) << "the seed corpus is missing";
}

}  // namespace

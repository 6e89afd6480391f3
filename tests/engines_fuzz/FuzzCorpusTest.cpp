// Replays the engines' fuzz target over its seed corpus, so the plain and sanitized
// builds run every seed through both engines without clang's fuzzer.
#include "../FuzzCorpus.h"

namespace {

TEST(EnginesFuzzCorpusTest, EverySeedRunsThroughTheEngines) {
    const int seeds =
        fuzz_test::ReplayCorpus(std::filesystem::path(TAVILO_TEST_DATA) / "fuzz/corpus");
    EXPECT_GE(seeds, 10) << "the seed corpus is missing";
}

}  // namespace

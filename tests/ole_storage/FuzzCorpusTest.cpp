// Replays the fuzz target's seed corpus, so the plain and sanitized builds run every
// seed through the reader without clang's fuzzer.
#include "../FuzzCorpus.h"

namespace {

TEST(FuzzCorpusTest, EverySeedRunsThroughTheReader) {
    const int seeds =
        fuzz_test::ReplayCorpus(std::filesystem::path(TAVILO_TEST_DATA) / "fuzz/corpus");
    EXPECT_GE(seeds, 5) << "the seed corpus is missing";
}

}  // namespace

// Listing and reading every stream of a storage with many entries, per entry, for a
// storage ten times larger than another: the reader finds a name in constant time,
// so the time per entry must stay about the same: a name found by scanning every
// sibling makes it about ten times larger, while a larger file alone (caches, on a
// busy machine) can make it up to about three times. Prints the ratio of CPU times
// (target: at most 4).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/TimeKeeper.h"
#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileWriter.h"

namespace {

constexpr int kSmall = 2'000;
constexpr int kLarge = 20'000;

std::string StreamName(int i) {
    return "Stream" + std::to_string(i);
}

// A file whose root holds count small streams.
const std::string& FileOf(int count) {
    static std::map<int, std::string> files;
    std::string& file = files[count];
    if (file.empty()) {
        ole::CompoundFileWriter writer;
        for (int i = 0; i < count; ++i)
            writer.AddStream(StreamName(i), "data " + std::to_string(i));
        file = writer.Build();
    }
    return file;
}

void BM_ListAndReadEveryStream(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const ole::CompoundFile file(FileOf(count));
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const ole::StorageItem& item : file.List()) {
            std::string path(item.name.begin(), item.name.end());
            bytes += file.ReadStream(path).value_or("").size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListAndReadEveryStream)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimeKeeper keeper;
    // TimeKeeper keeps one time per benchmark name: run the two sizes apart.
    std::map<int, double> perEntry;
    for (int count : {kSmall, kLarge}) {
        const std::string filter = "BM_ListAndReadEveryStream/" + std::to_string(count) + "($|/)";
        benchmark::RunSpecifiedBenchmarks(&keeper, filter);
        perEntry[count] = keeper.cpuMilliseconds["BM_ListAndReadEveryStream"] / count;
    }
    benchmark::Shutdown();
    std::printf(
        "\ncompound file, every stream of a storage listed and read: %.2fx the time per "
        "entry with %d entries as with %d (target <= 4)\n",
        perEntry[kSmall] > 0 ? perEntry[kLarge] / perEntry[kSmall] : 0.0, kLarge, kSmall);
    return 0;
}

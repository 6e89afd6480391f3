// Speed of the unzip component against the unzip command in the same run.
//
// Both extract one archive of 2,000 files, 100 MB unpacked (half text, half
// incompressible bytes, deflated by Python's zipfile), into an empty folder. The
// ratio unzip-command time / component time must be at least 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/TimeKeeper.h"
#include "unzip/VCLUnZip.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
// 2,000 files of 51,200 bytes make 102,400,000 bytes. The archive script and both byte counts are
// built from these two values, so changing one changes all three.
constexpr int kFileSize = 50 * 1024;  // 2,000 x 50 KB = 100 MB

// The temporary folder made by Prepare. Every path below is built from it, so Prepare must run
// before any benchmark does.
fs::path root;

// The host file behind C:\archive.zip, because Prepare maps drive C to root/c.
fs::path HostArchive() {
    return root / "c" / "archive.zip";
}

// Any failure ends the process with status 1, since neither benchmark can run without the archive.
void Prepare() {
    char pattern[] = "/tmp/tavilo-unzip-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    root = pattern;
    fs::create_directories(root / "c");
    // Overwrites any mapping already set, so the component resolves C: to this run's folder.
    setenv("TAVILO_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    const std::string script =
        "import random, zipfile, sys\n"
        "rng = random.Random(16)\n"
        "text = b''.join(b'dong %d cua mot van ban dai\\r\\n' % i for i in range(2000))\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(" +
        std::to_string(kFiles) +
        "):\n"
        "        half = " +
        std::to_string(kFileSize / 2) +
        "\n"
        "        data = rng.randbytes(half) + text[i % 1000:][:half]\n"
        "        z.writestr('Tavilo/folder%02d/file%04d.dat' % (i % 40, i), data)\n";
    const fs::path scriptFile = root / "make.py";
    std::FILE* out = std::fopen(scriptFile.c_str(), "w");
    if (!out) std::exit(1);
    std::fputs(script.c_str(), out);
    std::fclose(out);
    const std::string command =
        "python3 '" + scriptFile.string() + "' '" + HostArchive().string() + "'";
    // Needs python3 on the path. The script's fixed seed makes every run build the same archive.
    if (std::system(command.c_str()) != 0) std::exit(1);
}

void BM_UnzipComponent(benchmark::State& state) {
    for (auto _ : state) {
        // Removing the previous extraction is kept out of the timing. Both benchmarks clear the
        // same folder, so each pass writes into an empty one.
        state.PauseTiming();
        fs::remove_all(root / "c" / "out");
        state.ResumeTiming();
        unzip::TVCLUnZip unZip;
        unZip.ZipName = "C:\\archive.zip";
        unZip.DestDir = "C:\\out\\";
        unZip.RecreateDirs = true;
        unZip.DoAll = true;
        // UnZip's result is compared with the file count, so a partial extraction is reported as
        // an error rather than as a fast time.
        if (unZip.UnZip() != kFiles)
            state.SkipWithError("the component did not extract every file");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kFiles} * kFileSize);
}

void BM_UnzipCommand(benchmark::State& state) {
    const std::string command =
        "unzip -q -o '" + HostArchive().string() + "' -d '" + (root / "c" / "out").string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "c" / "out");
        state.ResumeTiming();
        // -o overwrites without asking and -q silences the listing, so the child process never
        // waits for input.
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kFiles} * kFileSize);
}

// Wall time is used because the command's work happens in a child process. Three fixed iterations
// keep the 100 MB runs short.
BENCHMARK(BM_UnzipComponent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    const double component = keeper.milliseconds["BM_UnzipComponent"];
    const double command = keeper.milliseconds["BM_UnzipCommand"];
    // A ratio above 1 means the component finished sooner. 0 is printed when no component time was
    // kept.
    std::printf(
        "\nunzip component vs unzip command (2,000 files, 100 MB): %.2fx unzip's speed "
        "(target >= 1)\n",
        component > 0 ? command / component : 0.0);
    // Deletes the archive, the script and the output in one step.
    fs::remove_all(root);
    return 0;
}

// A whole headless run over 2,000 small files (half plain text, half HTML),
// against a shell loop that calls the iconv command once per file over a copy
// of the same files. Prints files per second of both and the ratio run / loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Run.h"
#include "bench/QuietRunHost.h"
#include "conversion/VarConst.h"

namespace {

namespace fs = std::filesystem;

// Even indexes become .txt files and odd ones .htm, so the 2,000 split into 1,000 of each;
// BenchHost::FilesFound reports this same count.
constexpr int kFiles = 2000;
// Files go to folders f0 to f9 by index modulo kFolders, 200 per folder, and ResetDocuments
// creates exactly these folders.
constexpr int kFolders = 10;

// A few lines of TCVN3 text and a small page whose text is in a TCVN3 font.
std::string TextFile(int n) {
    std::string text;
    // Eight CRLF-ended lines, each carrying n, so no two text files have the same bytes.
    for (int line = 0; line < 8; ++line)
        text += "D\xf2ng " + std::to_string(n) + ": Vi\xd6t Nam \xae\xb9i \xae\xc6t\r\n";
    return text;
}
std::string HtmlFile(int n) {
    return "<html><head><title>Trang " + std::to_string(n) +
           "</title></head><body>\r\n<p><font face=\".VnTime\">Vi\xd6t Nam "
           "\xae\xb9i "
           "\xae\xc6t</font></p>\r\n<p>Plain text " +
           std::to_string(n) + "</p>\r\n</body></html>\r\n";
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the CRLF line ends byte for byte.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Host folder C: maps to, and the list of files in the order the run takes
// them.
struct Tree {
    fs::path drive;
    std::vector<std::string> relative;  // "docs\f3\a17.txt"
};

Tree& TheTree() {
    // The lambda runs once, on the first call from either benchmark, so TAVILO_DRIVES is set
    // before any conversion; the pid in the folder name keeps two runs of this program apart.
    static Tree tree = [] {
        Tree made;
        made.drive = fs::temp_directory_path() / ("tavilo-run-bench-" + std::to_string(getpid()));
        for (int i = 0; i < kFiles; ++i) {
            const std::string folder = "f" + std::to_string(i % kFolders);
            // For example, i = 17 gives folder f7 and "page17.htm".
            const std::string name =
                (i % 2 ? "page" : "text") + std::to_string(i) + (i % 2 ? ".htm" : ".txt");
            made.relative.push_back("docs\\" + folder + "\\" + name);
        }
        setenv("TAVILO_DRIVES", ("C=" + made.drive.string()).c_str(), 1);
        return made;
    }();
    return tree;
}

// Fresh originals under C:\docs and no backup tree.
void ResetDocuments(const Tree& tree) {
    // Removing the whole drive folder also drops the outputs of the previous round, so every round
    // starts from the same originals.
    fs::remove_all(tree.drive);
    for (int f = 0; f < kFolders; ++f)
        fs::create_directories(tree.drive / "docs" / ("f" + std::to_string(f)));
    for (int i = 0; i < kFiles; ++i) {
        std::string host = tree.relative[static_cast<std::size_t>(i)];
        // Turns the run's backslash path into a host path below the drive folder.
        for (char& c : host)
            if (c == '\\') c = '/';
        WriteHostFile(tree.drive / host, i % 2 ? HtmlFile(i) : TextFile(i));
    }
}

// The run without windows: nothing to show, every file taken.
class BenchHost : public bench::QuietRunHost {
  public:
    void ReadConversionOptions() override {
        tavilo::SourceKind = 0;
        tavilo::TargetKind = 6;
        for (std::size_t i = 0; i < tavilo::ConvertOptions.size(); ++i)
            tavilo::ConvertOptions[i] = tavilo::kConversionOptionBoxes[i].checkedByDefault;
        tavilo::UnicodeFontName = "Times New Roman";
    }
    std::string ExtensionText() override { return "*.htm;*.txt;"; }
    int FilesFound() override { return kFiles; }
};

double runFilesPerSecond = 0;
double loopFilesPerSecond = 0;

void BM_HeadlessRun(benchmark::State& state) {
    Tree& tree = TheTree();
    BenchHost host;
    for (auto _ : state) {
        // Rewriting the files and refilling the selection stay out of the timing; only
        // RunConversion is measured.
        state.PauseTiming();
        ResetDocuments(tree);
        tavilo::SourceRoot = "c:\\docs\\";
        tavilo::DestinationRoot = "result\\";
        // Without clearing, the selection would grow by 2,000 entries each round.
        tavilo::SelectedFiles.clear();
        for (const std::string& relative : tree.relative)
            tavilo::SelectedFiles.push_back("c:\\" + relative);
        state.ResumeTiming();
        tavilo::RunConversion(host);
    }
    // Checked once after the loop, so it sees the count SetErrorCount left after the last round.
    if (host.errorCount != 0) state.SkipWithError("some files were not converted");
    // Iteration-invariant rate gives kFiles times iterations over time: 2,000 files in 400 ms per
    // round reads 5,000 files/s.
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IconvShellLoop(benchmark::State& state) {
    Tree& tree = TheTree();
    const fs::path copy = tree.drive.string() + "-iconv";
    const std::string command = "for f in " + copy.string() +
                                "/*/*.*; do iconv -f TCVN5712-1 -t UTF-16LE \"$f\" > \"$f.out\" "
                                "|| exit 1; done";
    for (auto _ : state) {
        state.PauseTiming();
        ResetDocuments(tree);
        // Without removing the copy first, the .out files of the last round would match the glob
        // as well.
        fs::remove_all(copy);
        fs::copy(tree.drive / "docs", copy, fs::copy_options::recursive);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("iconv failed");
    }
    fs::remove_all(copy);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(kFiles),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the best rate of each benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Runs without the counter or with an error are skipped, so a failed benchmark leaves its
        // rate at zero and no ratio is printed.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("files/s");
            if (found == run.counters.end() || run.error_occurred) continue;
            const double rate = found->second.value;
            const std::string name = run.benchmark_name();
            if (name.find("HeadlessRun") != std::string::npos)
                runFilesPerSecond = std::max(runFilesPerSecond, rate);
            if (name.find("IconvShellLoop") != std::string::npos)
                loopFilesPerSecond = std::max(loopFilesPerSecond, rate);
        }
    }
};

}  // namespace

// Real time, because the loop's work happens in child processes that this thread's CPU time does
// not count.
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_IconvShellLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // If neither benchmark ran, this first call only builds the path, and removing a missing
    // folder does nothing.
    fs::remove_all(TheTree().drive);
    // For example, 5,000 files/s against 800 prints a ratio of 6.25.
    if (runFilesPerSecond > 0 && loopFilesPerSecond > 0)
        std::printf(
            "run: %.0f files/s, iconv loop: %.0f files/s, ratio %.2f "
            "(target >= 5)\n",
            runFilesPerSecond, loopFilesPerSecond, runFilesPerSecond / loopFilesPerSecond);
    return 0;
}

// Speed of the plain-text and HTML engines, against glibc's iconv command in
// the same run.
//
// The text engine reads, converts and writes a 50 MB TCVN3 file; iconv turns
// a VISCII file of the same size and text into UTF-16LE. The ratio
// iconv time / engine time must be at least 1, and the memory the engine
// adds while converting at most 4 times the file's size. The HTML engine
// converts a 5 MB page; its MB/s are reported.
//
// Hostile pages: each shape that once made the HTML engine's work grow with the
// square of the page (N = 100,000 nested legacy-font elements, open tags closed in
// another order, script tags on one line, font classes used by as many tags) is
// timed against a plain page of the same size; the ratio must stay at most 3.
// The peak memory of a 100 MB one-line page, 100 MB of "<b>x</b>" and a 100 MB
// text file with no byte below 'z' is printed as a multiple of the file (target
// at most 4).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/TimeKeeper.h"
#include "conversion/VarConst.h"
#include "engines/UHEngine.h"
#include "engines/UTEngine.h"

namespace {

namespace fs = std::filesystem;
using namespace tavilo;

constexpr std::size_t kTextSize = 50u << 20;
constexpr std::size_t kPageSize = 5u << 20;

// Lower-case Vietnamese prose with plain capitals and Đ, which every table
// holds as a single byte.
constexpr std::u16string_view kProse =
    u"Việt Nam là một quốc gia nằm ở phía đông bán đảo Đông Dương, "
    u"với bờ biển dài hơn ba nghìn cây số; người dân cần cù, hiếu học "
    u"và yêu chuộng hòa bình.\r\n";

// The prose in a single-byte legacy table, found through the precomposed one.
std::string Encode(std::u16string_view text, CodeKind kind) {
    const CodeTable& unicode = CodeTableOfKind(kKindUnicodePrecomposed);
    const CodeTable& legacy = CodeTableOfKind(kind);
    std::string bytes;
    for (char16_t c : text) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        for (int entry = 0; entry < kTableSize; ++entry)
            if (unicode[entry] == c) bytes += static_cast<char>(legacy[entry]);
    }
    return bytes;
}

std::string Repeat(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    return text;
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Workspace {
    fs::path root;
    fs::path textFile, visciiFile, iconvOut, pageFile;
};
Workspace* workspace = nullptr;

void PrepareRunState() {
    SourceRoot = "c:\\in\\";
    DestinationRoot = "c:\\out\\";
    UnicodeFontName = "Times New Roman";
    TargetKind = kKindUnicodePrecomposed;
    SelectTargetTable(TargetKind);
    SourceKind = kKindTcvn3;
    SourceKindSet = 0b100111;
    for (std::size_t i = 0; i < ConvertOptions.size(); ++i)
        ConvertOptions[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
}

void BM_TextEngineTcvn3(benchmark::State& state) {
    for (auto _ : state)
        if (!ConvertTextFile("c:\\in\\text.txt")) state.SkipWithError("text engine failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTextSize));
}

void BM_IconvCommandViscii(benchmark::State& state) {
    const std::string command = "iconv -f VISCII -t UTF-16LE '" + workspace->visciiFile.string() +
                                "' -o '" + workspace->iconvOut.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("iconv failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTextSize));
}

void BM_HtmlEngineTcvn3Page(benchmark::State& state) {
    for (auto _ : state)
        if (!ConvertHtmlFile("c:\\in\\page.htm")) state.SkipWithError("HTML engine failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageSize));
}

// A page of a hostile shape and a plain page of the same size, converted in turn.
struct HostilePage {
    const char* name;
    std::string (*make)(int n);
};

constexpr int kHostileN = 100000;

const HostilePage kHostilePages[] = {
    {"nested_fonts",
     [](int n) {
         std::string page;
         for (int i = 0; i < n; ++i) page += "<font face=\".VnTime\">";
         page += "Vi\xd6t";
         for (int i = 0; i < n; ++i) page += "</font>";
         return page;
     }},
    {"crossed_closings",
     [](int n) {
         std::string page;
         for (const char* tag : {"<i>", "<b>", "</i>", "</b>"})
             for (int i = 0; i < n / 2; ++i) page += tag;
         return page;
     }},
    // Cells left open, each ending the one before it, under many elements left
    // open in the row, and fonts left open in every cell.
    {"cells_left_open",
     [](int n) {
         std::string page = "<table><tr>";
         for (int i = 0; i < n / 2; ++i) page += "<b>";
         for (int i = 0; i < n / 2; ++i) page += "<td><font face=\".VnTime\">Vi\xd6t";
         return page + "</table>";
     }},
    {"scripts_on_one_line",
     [](int n) {
         std::string page;
         for (int i = 0; i < n; ++i) page += "<script>a</script>";
         return page;
     }},
    {"font_classes",
     [](int n) {
         std::string page = "<style>\r\n";
         for (int i = 0; i < n; ++i)
             page += ".c" + std::to_string(i) + " { font-family: .VnTime }\r\n";
         page += "</style>\r\n";
         for (int i = 0; i < n; ++i) page += "<p class=c" + std::to_string(i) + ">Vi\xd6t</p>\r\n";
         return page;
     }},
};

// Prose paragraphs in a legacy font, up to size bytes.
std::string PlainPage(std::size_t size) {
    const std::string paragraph =
        "<p><font face=\".VnTime\">" + Encode(kProse, kKindTcvn3) + "</font></p>\r\n";
    return Repeat(paragraph, size).substr(0, size);
}

void BM_HtmlPage(benchmark::State& state, const std::string& path, std::size_t size) {
    for (auto _ : state)
        if (!ConvertHtmlFile(path)) state.SkipWithError("HTML engine failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void RegisterHostilePages(const fs::path& folder) {
    for (const HostilePage& shape : kHostilePages) {
        const std::string hostile = shape.make(kHostileN);
        const std::string name = shape.name;
        WriteHostFile(folder / (name + ".htm"), hostile);
        WriteHostFile(folder / (name + "_plain.htm"), PlainPage(hostile.size()));
        // Several runs each: a page of this size converts in tens of milliseconds,
        // where a single run says more about the machine than about the engine.
        for (const std::string& which : {name, name + "_plain"})
            benchmark::RegisterBenchmark(("BM_Html_" + which).c_str(), BM_HtmlPage,
                                         "c:\\in\\" + which + ".htm", hostile.size())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5);
    }
}

BENCHMARK(BM_TextEngineTcvn3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IconvCommandViscii)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HtmlEngineTcvn3Page)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// The memory a conversion adds at its peak, measured in a child process so that
// nothing else the benchmark holds counts.
double PeakConversionBytes(bool (*convert)(const std::string&), const std::string& path) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from here
        const long before = StatusKilobytes("VmRSS:");
        const bool ok = convert(path);
        const long peak = StatusKilobytes("VmHWM:");
        const double added = ok && before >= 0 && peak >= 0 ? (peak - before) * 1024.0 : -1;
        [[maybe_unused]] auto n = write(channel[1], &added, sizeof added);
        _exit(0);
    }
    close(channel[1]);
    double added = -1;
    if (read(channel[0], &added, sizeof added) != sizeof added) added = -1;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return added;
}

// The inputs that once took the most memory, each 100 MB: the peak a conversion
// adds, as a multiple of the file's size.
void PrintLargeInputPeaks(const fs::path& folder) {
    constexpr std::size_t kSize = 100u << 20;
    const std::string tcvn3 = Encode(kProse, kKindTcvn3);
    std::string oneLine = "<html><body>";
    oneLine += Repeat(
        "<p><font face=\".VnTime\">" + tcvn3.substr(0, tcvn3.size() - 2) + "</font></p>", kSize);
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
        bool (*convert)(const std::string&);
    } inputs[] = {
        {"HTML engine, one-line page", "oneline.htm", oneLine.substr(0, kSize), ConvertHtmlFile},
        {"HTML engine, <b>x</b> page", "bold.htm", Repeat("<b>x</b>", kSize).substr(0, kSize),
         ConvertHtmlFile},
        {"text engine, no byte below 'z'", "high.txt",
         Repeat("{|}~\xd6\xb8", kSize).substr(0, kSize), ConvertTextFile},
    };
    for (const auto& input : inputs) {
        WriteHostFile(folder / input.file, input.bytes);
        const double peak =
            PeakConversionBytes(input.convert, std::string("c:\\in\\") + input.file);
        std::printf("%s (100 MB): peak added memory %.2fx the file (target <= 4)\n", input.what,
                    peak / static_cast<double>(kSize));
        fs::remove(folder / input.file);
    }
}

void Prepare() {
    char pattern[] = "/tmp/tavilo-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    static Workspace space;
    workspace = &space;
    space.root = pattern;
    fs::create_directories(space.root / "c" / "in");
    fs::create_directories(space.root / "c" / "out");
    setenv("TAVILO_DRIVES", ("C=" + (space.root / "c").string()).c_str(), 1);
    space.textFile = space.root / "c" / "in" / "text.txt";
    space.visciiFile = space.root / "viscii.txt";
    space.iconvOut = space.root / "viscii.utf16";
    space.pageFile = space.root / "c" / "in" / "page.htm";
    WriteHostFile(space.textFile,
                  Repeat(Encode(kProse, kKindTcvn3), kTextSize).substr(0, kTextSize));
    WriteHostFile(space.visciiFile,
                  Repeat(Encode(kProse, kKindViscii), kTextSize).substr(0, kTextSize));
    const std::string paragraph = "<p><font face=\".VnTime\" size=3>" + Encode(kProse, kKindTcvn3) +
                                  "</font> <b>x</b></p>\r\n";
    WriteHostFile(space.pageFile, "<html><head><title>t</title></head><body>\r\n" +
                                      Repeat(paragraph, kPageSize) + "</body></html>\r\n");
    PrepareRunState();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    const double peak = PeakConversionBytes(ConvertTextFile, "c:\\in\\text.txt");
    RegisterHostilePages(workspace->root / "c" / "in");
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    const double engine = keeper.milliseconds["BM_TextEngineTcvn3"];
    const double iconv = keeper.milliseconds["BM_IconvCommandViscii"];
    const double html = keeper.milliseconds["BM_HtmlEngineTcvn3Page"];
    std::printf("\ntext engine vs iconv command (50 MB): %.2fx iconv's speed (target >= 1)\n",
                engine > 0 ? iconv / engine : 0.0);
    std::printf("text engine peak added memory: %.2fx the file size (target <= 4)\n",
                peak / static_cast<double>(kTextSize));
    if (html > 0)
        std::printf("HTML engine (5 MB page): %.1f MB/s\n",
                    (kPageSize / 1048576.0) / (html / 1000.0));
    for (const HostilePage& shape : kHostilePages) {
        const double hostile = keeper.milliseconds[std::string("BM_Html_") + shape.name];
        const double plain = keeper.milliseconds[std::string("BM_Html_") + shape.name + "_plain"];
        std::printf(
            "HTML engine, %s (N = %d): %.2fx the time of a plain page of its size "
            "(target <= 3)\n",
            shape.name, kHostileN, plain > 0 ? hostile / plain : 0.0);
    }
    PrintLargeInputPeaks(workspace->root / "c" / "in");
    fs::remove_all(workspace->root);
    return 0;
}

// The Word engine against two baselines measured in the same run:
// - the engine's whole conversion of a 50-page TCVN3 document with headers and a
//   table, against the document service's own load and save of the same file
//   (target: at most 2x);
// - a headless run over 100 small .doc files, against a shell loop that calls
//   `soffice --headless --convert-to doc` once per file and converts nothing
//   (target: the run at least 3x faster).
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
#include "bench/TimeKeeper.h"
#include "conversion/State.h"
#include "conversion/VarConst.h"
#include "engines/UWEngine.h"
#include "office/service/DocumentService.h"
#include "office/word/WordServer.h"
#include "ole/automation/Automation.h"
#include "win/Files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmallFiles = 100;
constexpr char kSoffice[] = "/usr/lib/libreoffice/program/soffice";

struct Workspace {
    fs::path drive;    // what C: maps to
    fs::path pages50;  // the 50-page .doc, host path
    fs::path small;    // the small .doc every file of the run is a copy of
    fs::path profile;  // the convert-to office's own profile
};
Workspace space;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// TCVN3 text as the flat document's UTF-8: every byte is the character of its value.
std::string Legacy(const std::string& bytes) {
    std::string utf8;
    for (const unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// "Cộng hòa xã hội chủ nghĩa Việt Nam, độc lập tự do hạnh phúc. " in TCVN3.
const std::string kSentence = Legacy(
    "C\xe9ng h\xdf"
    "a x\xb7 h\xe9i ch\xf1 ngh\xdc"
    "a Vi\xd6t Nam, \xae\xe9"
    "c l\xcbp t\xf9 "
    "do h\xb9nh ph\xf3"
    "c. ");

// A flat text document in .VnTime: paragraphs, a table, a header and a footer.
std::string FlatText(int paragraphs) {
    std::string body;
    for (int i = 0; i < paragraphs; ++i)
        body += "<text:p text:style-name=\"P1\">" + kSentence + kSentence + kSentence + kSentence +
                kSentence + "</text:p>";
    body +=
        "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"2\"/>";
    for (int row = 0; row < 10; ++row)
        body += "<table:table-row><table:table-cell><text:p text:style-name=\"P1\">" + kSentence +
                "</text:p></table:table-cell><table:table-cell><text:p text:style-name=\"P1\">" +
                kSentence + "</text:p></table:table-cell></table:table-row>";
    body += "</table:table>";
    const std::string p = "<text:p text:style-name=\"P1\">" + kSentence + "</text:p>";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">)"
           "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\">"
           "<style:text-properties fo:font-family=\".VnTime\" fo:font-size=\"13pt\"/>"
           "</style:style><style:page-layout style:name=\"L1\"/></office:automatic-styles>"
           "<office:master-styles><style:master-page style:name=\"Standard\" "
           "style:page-layout-name=\"L1\"><style:header>" +
           p + "</style:header><style:footer>" + p +
           "</style:footer></style:master-page></office:master-styles>"
           "<office:body><office:text>" +
           body + "</office:text></office:body></office:document>";
}

fs::path MakeDoc(const std::string& name, int paragraphs) {
    const fs::path flat = space.drive / (name + ".fodt");
    WriteFile(flat, FlatText(paragraphs));
    const fs::path doc = space.drive / (name + ".doc");
    office::DocumentService::Instance()
        .Load(flat.string(), office::Family::Text)
        .Save({}, doc.string(), office::FileFormat::Word97);
    fs::remove(flat);
    return doc;
}

void Prepare() {
    char pattern[] = "/tmp/tavilo-word-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    space.drive = pattern;
    setenv("TAVILO_DRIVES", ("C=" + space.drive.string()).c_str(), 1);
    // About 50 pages: 450 paragraphs of five sentences, and the table.
    space.pages50 = MakeDoc("pages50", 450);
    space.small = MakeDoc("small", 3);
    space.profile = space.drive / "convert-profile";
    const std::string warm = std::string(kSoffice) +
                             " --headless --norestore -env:UserInstallation=file://" +
                             space.profile.string() + " --terminate_after_init >/dev/null 2>&1";
    if (std::system(warm.c_str()) != 0) std::fprintf(stderr, "could not warm the profile\n");
    office::word::RegisterWordServer();
}

// The converter's state for a run with the default options.
void RunState() {
    tavilo::SourceKind = tavilo::kKindNone;
    tavilo::SourceKindSet = 0x3F;
    tavilo::TargetKind = tavilo::kKindUnicodePrecomposed;
    tavilo::SelectTargetTable(tavilo::TargetKind);
    for (std::size_t i = 0; i < tavilo::ConvertOptions.size(); ++i)
        tavilo::ConvertOptions[i] = tavilo::kConversionOptionBoxes[i].checkedByDefault;
    tavilo::UnicodeFontName = "Times New Roman";
    tavilo::TempFolder = "C:\\WINDOWS\\Temp\\";
    fs::create_directories(space.drive / "WINDOWS" / "Temp");
}

void ConvertPages50(benchmark::State& state, bool repairCopy) {
    RunState();
    tavilo::ConvertOptions[tavilo::optRepairOnOpen] = repairCopy;
    fs::create_directories(space.drive / "in");
    fs::copy_file(space.pages50, space.drive / "in" / "pages50.doc",
                  fs::copy_options::overwrite_existing);
    tavilo::SourceRoot = "c:\\in\\";
    tavilo::DestinationRoot = "c:\\out\\";
    tavilo::FileKind = tavilo::kFileWord;
    for (auto _ : state) {
        // The engine does not use the result of its save: the converted file must be there.
        if (!tavilo::ConvertWordFile("c:\\in\\pages50.doc", tavilo::kFileWord, "") ||
            tavilo::TargetPath.empty() || !win::FileExists(tavilo::TargetPath))
            state.SkipWithError("the engine failed");
    }
}

void BM_EngineConverts50Pages(benchmark::State& state) {
    ConvertPages50(state, true);  // as a run does with its default options
}

void BM_EngineConverts50PagesWithoutRepairCopy(benchmark::State& state) {
    ConvertPages50(state, false);
}

void BM_ServiceLoadsAndSaves50Pages(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document =
            office::DocumentService::Instance().Load(space.pages50.string(), office::Family::Text);
        document.Save({}, (space.drive / "service-out.doc").string());
    }
}

// The run without windows: nothing to show, every file taken.
class BenchHost : public bench::QuietRunHost {
  public:
    void ReadConversionOptions() override { RunState(); }
    std::string ExtensionText() override { return "*.doc;"; }
    int FilesFound() override { return kSmallFiles; }
};

void SmallFiles(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < kSmallFiles; ++i)
        fs::copy_file(space.small, folder / ("letter" + std::to_string(i) + ".doc"));
}

void BM_RunOver100SmallDocs(benchmark::State& state) {
    BenchHost host;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(space.drive / "NON_UNICODE_BACKUP");
        SmallFiles(space.drive / "docs");
        tavilo::SourceRoot = "c:\\docs\\";
        tavilo::DestinationRoot = "result\\";
        tavilo::SelectedFiles.clear();
        for (int i = 0; i < kSmallFiles; ++i)
            tavilo::SelectedFiles.push_back("c:\\docs\\letter" + std::to_string(i) + ".doc");
        state.ResumeTiming();
        tavilo::RunConversion(host);
    }
    if (host.errorCount != 0) state.SkipWithError("some files were not converted");
}

void BM_ConvertToLoopOver100SmallDocs(benchmark::State& state) {
    const fs::path folder = space.drive / "loop";
    const std::string command = "for f in " + folder.string() + "/*.doc; do " + kSoffice +
                                " --headless --norestore -env:UserInstallation=file://" +
                                space.profile.string() + " --convert-to doc --outdir " +
                                (folder / "out").string() +
                                " \"$f\" >/dev/null 2>&1 || exit 1; done";
    for (auto _ : state) {
        state.PauseTiming();
        SmallFiles(folder);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("convert-to failed");
    }
}

BENCHMARK(BM_EngineConverts50Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EngineConverts50PagesWithoutRepairCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ServiceLoadsAndSaves50Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_RunOver100SmallDocs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConvertToLoopOver100SmallDocs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    tavilo::ReleaseWordEngine();
    ole::UnregisterServer(office::word::kWordProgId);

    const double engine = keeper.milliseconds["BM_EngineConverts50Pages"];
    const double direct = keeper.milliseconds["BM_EngineConverts50PagesWithoutRepairCopy"];
    const double service = keeper.milliseconds["BM_ServiceLoadsAndSaves50Pages"];
    if (engine > 0 && service > 0)
        std::printf(
            "\nengine vs the service's load+save (50 pages): %.2fx (target <= 2); without "
            "the repair copy of option [4], which stores the document once more: %.2fx\n",
            engine / service, direct / service);
    const double run = keeper.milliseconds["BM_RunOver100SmallDocs"];
    const double loop = keeper.milliseconds["BM_ConvertToLoopOver100SmallDocs"];
    if (run > 0 && loop > 0)
        std::printf("run vs convert-to loop (100 small .doc): %.1fx faster (target >= 3)\n",
                    loop / run);
    fs::remove_all(space.drive);
    return 0;
}

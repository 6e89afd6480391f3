// The document service against two baselines measured in the same run:
// - load and save of a 50-page .doc through the warm service, against
//   `soffice --headless --convert-to doc` of the same file, one office per call
//   (target: the service at least 5x faster per document);
// - the walk and the apply of a 1,000-paragraph document with 2,000 runs in different
//   fonts, against the office's own load and store of it (target: at most 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/TimeKeeper.h"
#include "office/service/DocumentService.h"

namespace {

namespace fs = std::filesystem;
using office::Family;
using office::FileFormat;

struct Workspace {
    fs::path root;
    fs::path pages50;   // the 50-page .doc
    fs::path runs2000;  // the 2,000-run .doc
    fs::path profile;   // the convert-to office's own profile
};
Workspace space;

office::DocumentService& Service() {
    static office::DocumentService service;
    return service;
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string FlatText(const std::string& styles, const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">)"
           "<office:automatic-styles>" +
           styles + "</office:automatic-styles><office:body><office:text>" + body +
           "</office:text></office:body></office:document>";
}

// Writes the flat source and turns it into a .doc through the service.
fs::path MakeDoc(const std::string& name, const std::string& source) {
    fs::path flat = space.root / (name + ".fodt");
    WriteFile(flat, source);
    fs::path doc = space.root / (name + ".doc");
    Service().Load(flat.string(), Family::Text).Save({}, doc.string(), FileFormat::Word97);
    return doc;
}

const char kSentence[] = "Cong hoa xa hoi chu nghia Viet Nam, doc lap tu do hanh phuc. ";

void Prepare() {
    char pattern[] = "/tmp/tavilo-office-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    space.root = pattern;
    // About 50 pages: 500 paragraphs of five sentences.
    std::string body;
    for (int i = 0; i < 500; ++i)
        body += "<text:p>" + std::string(5, ' ') + kSentence + kSentence + kSentence + kSentence +
                kSentence + "</text:p>";
    space.pages50 = MakeDoc("pages50", FlatText("", body));
    // 1,000 paragraphs of two runs, each paragraph in its own pair of fonts.
    std::string styles, runs;
    const char* fonts[] = {".VnTime", ".VnArial", "VNI-Times", "VNI-Helve", "Times New Roman"};
    for (int f = 0; f < 5; ++f)
        styles += "<style:style style:name=\"T" + std::to_string(f) +
                  "\" style:family=\"text\"><style:text-properties style:font-name=\"" + fonts[f] +
                  "\" fo:font-size=\"" + std::to_string(10 + f) + "pt\"/></style:style>";
    for (int i = 0; i < 1000; ++i)
        runs += "<text:p><text:span text:style-name=\"T" + std::to_string(i % 5) + "\">Doan " +
                std::to_string(i) + " chu thuong </text:span><text:span text:style-name=\"T" +
                std::to_string((i + 1) % 5) + "\">va chu khac</text:span></text:p>";
    space.runs2000 = MakeDoc("runs2000", FlatText(styles, runs));
    // The convert-to office gets a warm profile of its own, as a user's would be.
    space.profile = space.root / "convert-profile";
    std::string warm =
        "/usr/lib/libreoffice/program/soffice --headless --norestore "
        "-env:UserInstallation=file://" +
        space.profile.string() + " --terminate_after_init >/dev/null 2>&1";
    if (std::system(warm.c_str()) != 0)
        std::fprintf(stderr, "could not warm the convert-to profile\n");
}

void Add(office::OfficeDocument::Times& sum, const office::OfficeDocument::Times& t) {
    sum.load += t.load;
    sum.walk += t.walk;
    sum.apply += t.apply;
    sum.store += t.store;
}

office::OfficeDocument::Times pages50;
int pages50Rounds = 0;

void BM_ServiceLoadAndSave50Pages(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document = Service().Load(space.pages50.string(), Family::Text);
        document.Save({}, (space.root / "service-out.doc").string());
        Add(pages50, document.StepTimes());
        ++pages50Rounds;
    }
}

void BM_ConvertToPerCall50Pages(benchmark::State& state) {
    fs::create_directories(space.root / "converted");
    std::string command =
        "/usr/lib/libreoffice/program/soffice --headless --norestore "
        "-env:UserInstallation=file://" +
        space.profile.string() + " --convert-to doc --outdir " +
        (space.root / "converted").string() + " " + space.pages50.string() + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("convert-to failed");
}

// Sums of the office's steps over the iterations: with every run changed, and the
// baseline of loading and storing the same document unchanged.
office::OfficeDocument::Times totals, baseline;
int walkApplyRounds = 0, baselineRounds = 0;

void BM_OfficeLoadAndStore2000Runs(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document = Service().Load(space.runs2000.string(), Family::Text);
        document.Save({}, (space.root / "stored.doc").string());
        Add(baseline, document.StepTimes());
        ++baselineRounds;
    }
}

void BM_WalkAndApply2000Runs(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document = Service().Load(space.runs2000.string(), Family::Text);
        office::Document edited = document.Loaded();
        for (auto& story : edited.stories)
            for (auto& run : story.runs)
                if (run.kind == office::RunKind::Text && !run.text.empty()) {
                    run.text = u"Đoạn văn đã đổi " + run.text.substr(0, 3);
                    run.format.font = u"Times New Roman";
                }
        document.Save(office::Diff(document.Loaded(), edited),
                      (space.root / "applied.doc").string());
        Add(totals, document.StepTimes());
        ++walkApplyRounds;
    }
}

BENCHMARK(BM_ServiceLoadAndSave50Pages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_ConvertToPerCall50Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OfficeLoadAndStore2000Runs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_WalkAndApply2000Runs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    const double service = keeper.milliseconds["BM_ServiceLoadAndSave50Pages"];
    const double convert = keeper.milliseconds["BM_ConvertToPerCall50Pages"];
    if (service > 0 && convert > 0 && pages50Rounds > 0)
        std::printf(
            "\nservice load+save vs convert-to per call (50 pages): %.1fx faster (target >= 5); "
            "per document: load %.0f ms, walk %.0f ms, store %.0f ms\n",
            convert / service, 1000 * pages50.load / pages50Rounds,
            1000 * pages50.walk / pages50Rounds, 1000 * pages50.store / pages50Rounds);
    if (walkApplyRounds > 0 && baselineRounds > 0) {
        // Against the office's load and store of the same (changed) documents, and, more
        // strictly, against its load and store of the unchanged document with what the
        // changes add to the store (laying out the new text) counted as apply.
        const double load = baseline.load / baselineRounds;
        const double store = baseline.store / baselineRounds;
        const double walk = totals.walk / walkApplyRounds;
        const double apply = totals.apply / walkApplyRounds;
        const double changedLoad = totals.load / walkApplyRounds;
        const double changedStore = totals.store / walkApplyRounds;
        const double added = walk + apply + std::max(0.0, changedStore - store);
        std::printf(
            "walk+apply vs the office's load+store (2,000 runs): %.2fx (target <= 2); "
            "with the store's extra time, vs the unchanged document: %.2fx; per document: "
            "load %.0f ms, store %.0f ms unchanged; walk %.0f ms, apply %.0f ms, store after "
            "the changes %.0f ms\n",
            (walk + apply) / (changedLoad + changedStore), added / (load + store), 1000 * load,
            1000 * store, 1000 * walk, 1000 * apply, 1000 * changedStore);
    }
    fs::remove_all(space.root);
    return 0;
}

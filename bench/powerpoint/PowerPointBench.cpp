// The PowerPoint engine on a 100-slide presentation against the document service's own
// load and save of the same file, measured in the same run (target: at most 2x).
//
// Each slide holds a text box of three runs (TCVN3, Arial, VNI) over two paragraphs and
// a group with a TCVN3 text shape, so every slide has legacy text in several runs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/TimeKeeper.h"
#include "conversion/CodeTables.h"
#include "conversion/ConversionOptions.h"
#include "conversion/FontList.h"
#include "conversion/State.h"
#include "engines/UPEngine.h"
#include "office/powerpoint/PowerPointServer.h"
#include "office/service/DocumentService.h"
#include "win/Paths.h"

namespace {

namespace fs = std::filesystem;

// Prepare sets this; drive C maps to root/c, so kDeckPath is the file
// root/c/non_unicode_backup/deck.ppt.
fs::path root;
// Prepare fills this from kDeckPath through win::ToHostPath, so the service baseline and the
// engine read the same file.
std::string deckHost;                                         // the .ppt, host path
const char kDeckPath[] = "c:\\non_unicode_backup\\deck.ppt";  // the same, as the engine sees it

// Builds slide i: a 20 cm by 4 cm frame holding two paragraphs, then a group of a rectangle with
// one paragraph and an empty ellipse. The styles T1, T2 and T3 are the ones FlatDeck defines.
std::string Slide(int i) {
    // n is used both in the page name S<n> and in the first run, so each slide's text differs.
    const std::string n = std::to_string(i);
    return "<draw:page draw:name=\"S" + n +
           "\" draw:master-page-name=\"Default\">"
           "<draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
           "svg:height=\"4cm\"><draw:text-box>"
           "<text:p><text:span text:style-name=\"T1\">Trang " +
           n +
           " TiÕng ViÖt </text:span>"
           "<text:span text:style-name=\"T3\">and </text:span>"
           "<text:span text:style-name=\"T2\">Tieáng Vieät</text:span></text:p>"
           "<text:p><text:span text:style-name=\"T1\">Céng hßa x· héi chñ nghÜa ViÖt "
           "Nam</text:span></text:p>"
           "</draw:text-box></draw:frame>"
           "<draw:g><draw:custom-shape svg:x=\"1cm\" svg:y=\"6cm\" svg:width=\"8cm\" "
           "svg:height=\"2cm\">"
           "<text:p><text:span text:style-name=\"T1\">§éc lËp tù do h¹nh phóc</text:span></text:p>"
           "<draw:enhanced-geometry draw:type=\"rectangle\"/></draw:custom-shape>"
           "<draw:custom-shape svg:x=\"10cm\" svg:y=\"6cm\" svg:width=\"4cm\" svg:height=\"2cm\">"
           "<draw:enhanced-geometry "
           "draw:type=\"ellipse\"/></draw:custom-shape></draw:g></draw:page>";
}

// Concatenates slides 1 to 100. It then wraps them in a header with three 20 pt text styles and
// the master page Default with a 28 by 21 cm layout, which every Slide names.
std::string FlatDeck() {
    std::string pages;
    for (int i = 1; i <= 100; ++i) pages += Slide(i);
    // Builds one text style that uses a single font family at 20 pt.
    auto style = [](const char* name, const char* font) {
        return std::string("<style:style style:name=\"") + name +
               "\" style:family=\"text\"><style:text-properties fo:font-family=\"" + font +
               "\" fo:font-size=\"20pt\"/></style:style>";
    };
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") +
           R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">)"
           "<office:automatic-styles>" +
           style("T1", ".VnTime") + style("T2", "VNI-Times") + style("T3", "Arial") +
           R"(<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>)"
           "</office:automatic-styles><office:master-styles>"
           R"(<style:master-page style:name="Default" style:page-layout-name="PM1"/>)"
           "</office:master-styles><office:body><office:presentation>" +
           pages + "</office:presentation></office:body></office:document>";
}

// Must run before the benchmarks: it maps the drive, stores the .ppt through the service,
// registers the PowerPoint server, and fills the engine's global settings.
void Prepare() {
    char pattern[] = "/tmp/tavilo-powerpoint-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    root = pattern;
    fs::create_directories(root / "c" / "non_unicode_backup");
    // Drive C must be mapped before win::ToHostPath below resolves kDeckPath; the final 1 replaces
    // any existing mapping.
    setenv("TAVILO_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    const fs::path flat = root / "deck.fodp";
    std::ofstream(flat, std::ios::binary) << FlatDeck();
    // The optional result is dereferenced without a check, which relies on the mapping set just
    // above.
    deckHost = win::ToHostPath(kDeckPath)->string();
    office::DocumentService::Instance()
        .Load(flat.string(), office::Family::Presentation)
        .Save({}, deckHost, office::FileFormat::PowerPoint97);

    using namespace tavilo;
    office::powerpoint::RegisterPowerPointServer();
    // main reads the engine's output back from c:\deck.ppt, which sits directly under
    // DestinationRoot.
    SourceRoot = "c:\\non_unicode_backup\\";
    DestinationRoot = "c:\\";
    UnicodeFontName = "Times New Roman";
    TargetKind = kKindUnicodePrecomposed;
    SelectTargetTable(TargetKind);
    SourceKind = kKindNone;
    FileKind = kFilePowerPoint;
    // Every option starts off here, whereas the Excel bench takes each option's default.
    ConvertOptions.fill(0);
}

// The baseline: the service loads the deck and saves it unchanged to stored.ppt. Each iteration
// opens a fresh document.
void BM_ServiceLoadAndSave100Slides(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document =
            office::DocumentService::Instance().Load(deckHost, office::Family::Presentation);
        document.Save({}, (root / "stored.ppt").string(), office::FileFormat::PowerPoint97);
    }
}

// Each iteration converts the same source again. A failure marks the run as errored without
// stopping the loop.
void BM_EngineConverts100Slides(benchmark::State& state) {
    for (auto _ : state)
        if (!tavilo::ConvertPowerPointFile(kDeckPath, tavilo::kFilePowerPoint))
            state.SkipWithError("the engine failed");
}

BENCHMARK(BM_ServiceLoadAndSave100Slides)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_EngineConverts100Slides)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    // For example, 1,200 ms for the engine against 800 ms for the service prints 1.50x. If either
    // time is missing, nothing is printed.
    const double service = keeper.milliseconds["BM_ServiceLoadAndSave100Slides"];
    const double engine = keeper.milliseconds["BM_EngineConverts100Slides"];
    if (service > 0 && engine > 0)
        std::printf(
            "\nengine conversion vs the service's load+save (100 slides): %.2fx (target <= 2)\n",
            engine / service);
    // The engine's result, read back: what was timed has to be a whole conversion.
    const auto target = win::ToHostPath("c:\\deck.ppt");
    // Adds one for each story whose text contains the expected phrase. Printing the count out of
    // 100 shows whether the timed runs really converted each slide's text box.
    int converted = 0;
    // If the path does not map or the engine wrote no file, the count stays 0 rather than the
    // program failing.
    if (target && fs::exists(*target)) {
        const office::OfficeDocument result = office::DocumentService::Instance().Load(
            target->string(), office::Family::Presentation);
        for (const office::Story& story : result.Loaded().stories)
            converted += story.Text().find(u"Tiếng Việt and Tiếng Việt") != std::u16string::npos;
    }
    std::printf("text boxes converted in the engine's result: %d of 100\n", converted);
    // PowerPoint and the office end with the program; the files go now.
    tavilo::PowerPointPresentation.reset();
    tavilo::PowerPointApplication.reset();
    fs::remove_all(root);
    return 0;
}

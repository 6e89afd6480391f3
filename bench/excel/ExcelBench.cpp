// The Excel engine on a workbook of 20,000 text cells in a legacy font, against
// the document service's own load and save of the same workbook, measured in the
// same run (target: the engine's whole conversion at most 2x).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/TimeKeeper.h"
#include "conversion/VarConst.h"
#include "engines/UEEngine.h"
#include "office/excel/ExcelServer.h"
#include "office/service/DocumentService.h"
#include "ole/automation/Servers.h"

namespace {

namespace fs = std::filesystem;

// kRows times kColumns gives the 20,000 cells: 2000 rows of 10, so the numbers Cell writes run
// from 0 (row 0, column 0) to 19,999 (row 1999, column 9).
constexpr int kRows = 2000;
constexpr int kColumns = 10;

// Prepare sets this to the mkdtemp directory; HostPath builds every host path under it and main
// removes it at the end, so nothing may use it before Prepare has run.
fs::path root;
// This is the workbook as the engine names it. It reaches HostPath("src/cells.xls") only because
// Prepare maps drive C to root/drive_c through TAVILO_DRIVES.
const std::string kWorkbook = "c:\\src\\cells.xls";

office::DocumentService& Service() {
    return office::DocumentService::Instance();
}

// "Việt Nam 12" in TCVN3 (Ö is the code of ệ), as the characters of the same value.
std::string Cell(int row, int column) {
    // Each cell gets its own number, row * kColumns + column. For example, row 3, column 4 gives
    // 34, so no two cells hold the same text.
    return "<table:table-cell office:value-type=\"string\"><text:p><text:span "
           "text:style-name=\"T1\">Vi\xc3\x96t Nam " +
           std::to_string(row * kColumns + column) + "</text:span></text:p></table:table-cell>";
}

// Builds the whole workbook in memory as one flat XML spreadsheet: a single table of kRows rows of
// kColumns cells, every span in style T1, whose font is the .VnTime face declared in the header.
std::string FlatWorkbook() {
    std::string rows;
    for (int r = 0; r < kRows; ++r) {
        rows += "<table:table-row>";
        for (int c = 0; c < kColumns; ++c) rows += Cell(r, c);
        rows += "</table:table-row>";
    }
    // The column declaration repeats 10 times to match kColumns, so changing kColumns also means
    // changing this count.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">)"
           R"(<office:font-face-decls><style:font-face style:name=".VnTime" svg:font-family=".VnTime"/></office:font-face-decls>)"
           R"(<office:automatic-styles><style:style style:name="T1" style:family="text"><style:text-properties style:font-name=".VnTime"/></style:style></office:automatic-styles>)"
           R"(<office:body><office:spreadsheet><table:table table:name="Trang1"><table:table-column table:number-columns-repeated="10"/>)" +
           rows + "</table:table></office:spreadsheet></office:body></office:document>";
}

// Maps a path relative to drive C onto the host. HostPath("") gives the drive's own root, which
// Prepare passes to TAVILO_DRIVES.
fs::path HostPath(const std::string& relative) {
    return root / "drive_c" / relative;
}

// Must run before any benchmark: it creates the drive, stores the source .xls through the service,
// and sets the global conversion settings that ConvertExcelFile reads.
void Prepare() {
    char pattern[] = "/tmp/tavilo-excel-bench-XXXXXX";
    // Without a temporary directory nothing can be measured, so the program exits with status 1.
    if (!mkdtemp(pattern)) std::exit(1);
    root = pattern;
    fs::create_directories(HostPath("src"));
    fs::create_directories(HostPath("out"));
    fs::create_directories(HostPath("temp"));
    // The final 1 overwrites any TAVILO_DRIVES already in the environment, so drive C always
    // points into this run's directory.
    setenv("TAVILO_DRIVES", ("C=" + HostPath("").string()).c_str(), 1);
    const fs::path flat = HostPath("cells.fods");
    // The flat file is only a step on the way: the service loads it and stores the Excel 97
    // workbook that both benchmarks read.
    std::ofstream(flat, std::ios::binary) << FlatWorkbook();
    Service()
        .Load(flat.string(), office::Family::Spreadsheet)
        .Save({}, HostPath("src/cells.xls").string(), office::FileFormat::Excel97);

    using namespace tavilo;
    SourceRoot = "c:\\src\\";
    DestinationRoot = "c:\\out\\";
    TempFolder = "c:\\temp\\";
    UnicodeFontName = "Times New Roman";
    TargetKind = kKindUnicodePrecomposed;
    SelectTargetTable(TargetKind);
    SourceKind = kKindNone;
    SourceKindSet = 0b100111;
    FileKind = kFileExcel;
    // Each option takes the checkedByDefault of the box at the same index, before the single
    // override below.
    for (std::size_t i = 0; i < ConvertOptions.size(); ++i)
        ConvertOptions[i] = kConversionOptionBoxes[i].checkedByDefault ? 1 : 0;
    // The repair copy would be one more store of the whole workbook.
    ConvertOptions[optRepairOnOpen] = 0;
    // Registers the Excel server the engine talks to; main unregisters it by kExcelProgId before
    // removing the files.
    office::excel::RegisterExcelServer();
}

// The baseline: a plain load of the source and an unchanged save to out/stored.xls, the service's
// own round trip of the same workbook.
void BM_ServiceLoadAndSave20000Cells(benchmark::State& state) {
    for (auto _ : state) {
        office::OfficeDocument document =
            Service().Load(HostPath("src/cells.xls").string(), office::Family::Spreadsheet);
        document.Save({}, HostPath("out/stored.xls").string(), office::FileFormat::Excel97);
    }
}

// Each iteration converts the same source again. A failed conversion marks the run as errored, and
// the loop keeps going.
void BM_EngineConverts20000Cells(benchmark::State& state) {
    for (auto _ : state)
        if (!tavilo::ConvertExcelFile(kWorkbook, tavilo::kFileExcel, ""))
            state.SkipWithError("the workbook was not converted");
}

// Both benchmarks use wall-clock time over three iterations, so their millisecond totals can be
// divided directly in main.
BENCHMARK(BM_ServiceLoadAndSave20000Cells)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_EngineConverts20000Cells)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();

    // The ratio is printed only when both times are positive. For example, an engine time of 900
    // ms against a baseline of 500 ms prints 1.80x.
    const double baseline = keeper.milliseconds["BM_ServiceLoadAndSave20000Cells"];
    const double engine = keeper.milliseconds["BM_EngineConverts20000Cells"];
    if (baseline > 0 && engine > 0)
        std::printf(
            "\nExcel engine vs the service's load+save (20,000 cells): %.2fx (target <= 2)\n",
            engine / baseline);
    // The engine's Excel and its workbook end before the service they use.
    ole::UnregisterServer(tavilo::kExcelProgId);
    // Removes the whole drive, including the source, out and temp folders.
    fs::remove_all(root);
    return 0;
}

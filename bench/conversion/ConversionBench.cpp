// Throughput of ConvertAnsiText on about 50 MB of Vietnamese text in VISCII,
// TCVN3 and VNI, against glibc iconv(3) VISCII -> UTF-16LE on the same VISCII
// bytes and a memcpy of them, measured in the same run. Prints MB/s and ratios.
//
// iconv is measured twice: into one output buffer reused by every round (its
// best case), and into a fresh UTF-16 string per round, which is the job
// ConvertAnsiText does since it returns a new string. On small pages the first
// touch of a fresh 100 MB result can cost more than the conversion itself, so
// the program restarts itself with glibc's transparent huge pages for large
// allocations (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) unless GLIBC_TUNABLES is
// already set; run it with GLIBC_TUNABLES= (empty) to measure on small pages.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/VarConst.h"

namespace {

using tavilo::CodeKind;

constexpr std::size_t kCorpusBytes = 50u << 20;

constexpr char16_t kSample[] =
    u"Tiếng Việt là ngôn ngữ chính thức của Việt Nam. Người dân ở khắp các tỉnh thành "
    u"đều dùng chữ Quốc ngữ trong học tập, làm việc và giao tiếp hằng ngày. Những văn "
    u"bản cũ được soạn bằng các bảng mã tám bit cần được chuyển sang Unicode để có thể "
    u"đọc được trên mọi máy tính. Đội ngũ kỹ sư đã kiểm tra từng tệp tin, ghi lại kết "
    u"quả và báo cáo những lỗi còn tồn đọng. Mùa xuân năm ấy, trời Hà Nội se lạnh, hoa "
    u"đào nở rực rỡ trên những con phố nhỏ; ông bà kể chuyện cổ tích bên bếp lửa.\r\n";

// The legacy bytes of a precomposed text: each letter takes the code of its
// table row (the sample has no capital that a table lacks).
std::string Encode(std::u16string_view text, CodeKind kind) {
    const auto& unicode = tavilo::CodeTableOfKind(tavilo::kKindUnicodePrecomposed);
    const auto& legacy = tavilo::CodeTableOfKind(kind);
    std::map<char16_t, std::uint32_t> codes;
    for (int i = 0; i < tavilo::kTableSize; ++i) {
        if (legacy[i] != 0) codes[static_cast<char16_t>(unicode[i])] = legacy[i];
    }
    std::string bytes;
    for (char16_t unit : text) {
        auto found = codes.find(unit);
        if (found == codes.end()) {
            bytes.push_back(static_cast<char>(unit));
            continue;
        }
        const std::uint32_t code = found->second;
        if (tavilo::IsPairCode(code)) bytes.push_back(static_cast<char>(tavilo::HighUnit(code)));
        bytes.push_back(static_cast<char>(tavilo::LowUnit(code)));
    }
    return bytes;
}

struct Corpus {
    std::string bytes;
    std::u16string expected;  // what a correct conversion gives
};

// About kCorpusBytes of the sample, repeated.
Corpus MakeCorpus(CodeKind kind) {
    const std::u16string sample(kSample);
    const std::string encoded = Encode(sample, kind);
    Corpus corpus;
    const std::size_t copies = kCorpusBytes / encoded.size() + 1;
    corpus.bytes.reserve(copies * encoded.size());
    for (std::size_t i = 0; i < copies; ++i) corpus.bytes += encoded;
    tavilo::SelectTargetTable(tavilo::kKindUnicodePrecomposed);
    const std::u16string once = tavilo::ConvertAnsiText(encoded, "", kind);
    for (std::size_t i = 0; i < copies; ++i) corpus.expected += once;
    // Guard against measuring a conversion that does not work.
    if (once != sample) throw std::runtime_error("the sample does not convert back to itself");
    return corpus;
}

const Corpus& CorpusOf(CodeKind kind) {
    static std::map<CodeKind, Corpus> corpora;
    auto found = corpora.find(kind);
    if (found == corpora.end()) found = corpora.emplace(kind, MakeCorpus(kind)).first;
    return found->second;
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& bytes = CorpusOf(tavilo::kKindViscii).bytes;
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// freshOutput: a new UTF-16 string per round, as ConvertAnsiText returns one.
void BM_Iconv(benchmark::State& state, bool freshOutput) {
    const std::string& bytes = CorpusOf(tavilo::kKindViscii).bytes;
    iconv_t cd = iconv_open("UTF-16LE", "VISCII");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no VISCII");
        return;
    }
    std::u16string reused(bytes.size(), u'\0');
    for (auto _ : state) {
        std::u16string fresh;
        if (freshOutput) fresh.resize(bytes.size());
        std::u16string& out = freshOutput ? fresh : reused;
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* outPtr = reinterpret_cast<char*>(out.data());
        std::size_t outLeft = out.size() * 2;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            state.SkipWithError("iconv failed");
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_ConvertAnsiText(benchmark::State& state, CodeKind kind) {
    const Corpus& corpus = CorpusOf(kind);
    tavilo::SelectTargetTable(tavilo::kKindUnicodePrecomposed);
    const std::string font = kind == tavilo::kKindVni ? "VNI-Times" : "Times";
    for (auto _ : state) {
        std::u16string out = tavilo::ConvertAnsiText(corpus.bytes, font, kind);
        benchmark::DoNotOptimize(out.data());
        if (out.size() != corpus.expected.size()) state.SkipWithError("wrong conversion");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.bytes.size()));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Iconv, reused_output, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Iconv, fresh_output, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ConvertAnsiText, VISCII, tavilo::kKindViscii)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ConvertAnsiText, TCVN3, tavilo::kKindTcvn3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ConvertAnsiText, VNI, tavilo::kKindVni)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Keeps each benchmark's throughput for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end() && !run.error_occurred)
                throughput[run.benchmark_name()] = found->second.value / 1e6;
        }
    }
    std::map<std::string, double> throughput;  // MB/s by benchmark name
};

}  // namespace

// Restarts the program with huge pages for large allocations, once.
void UseHugePages(char** argv) {
    if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    execv("/proc/self/exe", argv);
    unsetenv("GLIBC_TUNABLES");  // could not restart: go on as we are
}

int main(int argc, char** argv) {
    UseHugePages(argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& mbps = reporter.throughput;
    const auto get = [&](const char* name) {
        auto found = mbps.find(name);
        return found == mbps.end() ? 0.0 : found->second;
    };
    const double memcpyRate = get("BM_Memcpy/min_time:1.000");
    const double iconvRate = get("BM_Iconv/reused_output/min_time:1.000");
    const double iconvFreshRate = get("BM_Iconv/fresh_output/min_time:1.000");
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("\nGLIBC_TUNABLES=%s\n", tunables ? tunables : "");
    std::printf("%-14s %8s %9s %15s %9s %8s\n", "input", "MB/s", "x iconv", "x iconv+alloc",
                "x memcpy", "target");
    std::printf("%-14s %8.0f %9s %15s %9.3f\n", "memcpy", memcpyRate, "", "", 1.0);
    std::printf("%-14s %8.0f %9.2f %15s %9.3f\n", "iconv", iconvRate, 1.0, "",
                iconvRate / memcpyRate);
    std::printf("%-14s %8.0f %9.2f %15.2f %9.3f\n", "iconv+alloc", iconvFreshRate,
                iconvFreshRate / iconvRate, 1.0, iconvFreshRate / memcpyRate);
    const struct {
        const char* label;
        const char* name;
        double target;  // against iconv into a reused buffer
    } rows[] = {
        {"VISCII", "BM_ConvertAnsiText/VISCII/min_time:1.000", 2.0},
        {"TCVN3", "BM_ConvertAnsiText/TCVN3/min_time:1.000", 2.0},
        {"VNI (pairs)", "BM_ConvertAnsiText/VNI/min_time:1.000", 1.0},
    };
    for (const auto& row : rows) {
        const double rate = get(row.name);
        if (rate == 0.0 || iconvRate == 0.0) continue;
        std::printf("%-14s %8.0f %9.2f %15.2f %9.3f %7.1fx %s\n", row.label, rate, rate / iconvRate,
                    rate / iconvFreshRate, rate / memcpyRate, row.target,
                    rate / iconvRate >= row.target ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}

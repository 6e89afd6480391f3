// Reads and writes per second of one registry value through the registry store
// (TRegistry over hive files), against the hivex tools run once per value, as a
// shell script or a test would: hivexget to read, hivexsh to write. Measured in
// the same run on hives of the same content; prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "win/Registry.h"
#include "win/testing/TempDrive.h"

// Passed to posix_spawnp so each spawned tool inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The key as the store takes it under HKLM. kKeyInHive names the same key relative to the hive's
// root, without the SOFTWARE prefix.
constexpr const char* kKey = "SOFTWARE\\Microsoft\\Office\\11.0\\Common\\InstallRoot";
constexpr const char* kKeyInHive = "\\Microsoft\\Office\\11.0\\Common\\InstallRoot";
constexpr const char* kValue = "Path";

// Holds the shared fixture. The drives object owns the temporary drive that the store's hive and
// the tool files live in.
struct Setup {
    win::testing::ScopedTempDrives drives;
    fs::path hive;      // the store's HKLM hive
    // Kept apart so the hivexsh writes never touch the store's hive. Because it is copied once
    // before any benchmark writes, both hives start with the same content.
    fs::path toolHive;  // a copy the hivex tools may change
    fs::path script;    // hivexsh commands setting the value once
};

// The lambda runs once, on first call. The Setup is never deleted, so the temporary drives last
// for every benchmark until the process ends.
Setup& TheSetup() {
    static Setup* setup = [] {
        auto* s = new Setup();
        s->hive = s->drives.host(win::RegistryHiveFile(win::HKEY_LOCAL_MACHINE));
        s->toolHive = s->drives.hostRoot() / "tool-software";
        s->script = s->drives.hostRoot() / "set.hivexsh";
        fs::copy_file(s->hive, s->toolHive);
        // Writes the script: change to the key, set one value given as a name line and a type:data
        // line, then commit so the change is written to the hive file.
        std::ofstream(s->script) << "cd " << kKeyInHive << "\nsetval 1\n"
                                 << kValue << "\nstring:C:\\Office\\\ncommit\n";
        return s;
    }();
    return *setup;
}

// Runs a program with its output thrown away; true when it exits 0.
bool RunQuietly(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout goes to /dev/null; stderr still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A nonzero return means no process was started. Because the && below stops early, waitpid is
    // then never called.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Counts as success only when the process exits normally with status 0; a signal or a nonzero
    // status is a failure.
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Each iteration builds a fresh TRegistry and opens the key again, so every read pays the open,
// just as one tool run does.
void BM_StoreRead(benchmark::State& state) {
    TheSetup();
    for (auto _ : state) {
        win::TRegistry reg;
        reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
        // An empty string counts as a failed read, and the loop stops at the first failure.
        if (!reg.OpenKeyReadOnly(kKey) || reg.ReadString(kValue).empty()) {
            state.SkipWithError("the store does not read the value");
            break;
        }
    }
    // Items equal iterations, so items_per_second is reads per second, the counter RateReporter
    // collects.
    state.SetItemsProcessed(state.iterations());
}

void BM_HivexgetRead(benchmark::State& state) {
    const Setup& setup = TheSetup();
    const std::vector<std::string> command = {"hivexget", setup.toolHive.string(), kKeyInHive,
                                              kValue};
    for (auto _ : state) {
        if (!RunQuietly(command)) {
            state.SkipWithError("hivexget failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreWrite(benchmark::State& state) {
    TheSetup();
    int n = 0;
    for (auto _ : state) {
        win::TRegistry reg;
        reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(kKey, true)) {
            state.SkipWithError("the store does not open the key");
            break;
        }
        // Cycles through ten strings; for example, n = 12 writes C:\Office2\. Successive writes
        // therefore store a different value each time.
        reg.WriteString(kValue, "C:\\Office" + std::to_string(n++ % 10) + "\\");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HivexshWrite(benchmark::State& state) {
    const Setup& setup = TheSetup();
    const std::vector<std::string> command = {"hivexsh", "-w", "-f", setup.script.string(),
                                              setup.toolHive.string()};
    for (auto _ : state) {
        if (!RunQuietly(command)) {
            state.SkipWithError("hivexsh failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// MinTime(1.0) and UseRealTime give each run the name suffix /min_time:1.000/real_time that main's
// lookup appends.
BENCHMARK(BM_StoreRead)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_HivexgetRead)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_StoreWrite)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_HivexshWrite)->MinTime(1.0)->UseRealTime();

// Keeps the normal console output and also records each run's items_per_second by its full
// benchmark name.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> perSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (found != run.counters.end()) perSecond[run.benchmark_name()] = found->second;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rate = [&](const char* name) {
        // A benchmark left out by a filter has no entry and yields 0.0, which skips its row.
        const auto found = reporter.perSecond.find(std::string(name) + "/min_time:1.000/real_time");
        return found == reporter.perSecond.end() ? 0.0 : found->second;
    };
    std::printf("\n%-8s %14s %16s %8s\n", "one value", "store per s", "hivex tool per s", "ratio");
    const struct {
        const char* label;
        const char* store;
        const char* tool;
    } rows[] = {{"read", "BM_StoreRead", "BM_HivexgetRead"},
                {"write", "BM_StoreWrite", "BM_HivexshWrite"}};
    for (const auto& row : rows) {
        const double store = rate(row.store), tool = rate(row.tool);
        // For example, a store rate of 50,000 per s against 200 per s for the tool prints 250.0x.
        if (store > 0 && tool > 0)
            std::printf("%-8s %14.0f %16.0f %7.1fx\n", row.label, store, tool, store / tool);
    }
    // Called only after the reporter's rates have been read and printed.
    benchmark::Shutdown();
    return 0;
}

// A console reporter that also keeps each benchmark's mean real time, so that a
// benchmark program can print the ratio against its baseline after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class TimeKeeper : public benchmark::ConsoleReporter {
  public:
    // Milliseconds by benchmark name, without the "/iterations:..." suffix.
    std::map<std::string, double> milliseconds;
    // The same for the CPU time of the benchmark's thread: steadier on a busy
    // machine for work that neither waits nor runs other processes.
    std::map<std::string, double> cpuMilliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            milliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
            cpuMilliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench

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

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            milliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench

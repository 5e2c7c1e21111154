#pragma once

// A console report of the benchmarks that also keeps, per benchmark, the
// median of its repetitions (or its only run), so a program can print ratios
// measured side by side in one run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that the report can be kept in a file.
    // The medians are kept in units of `secondsPerUnit` (1e-9: nanoseconds).
    explicit MedianCollector(double secondsPerUnit)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), secondsPerUnit_(secondsPerUnit) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) failed = true;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") || single) {
                medians[run.run_name.function_name] = InUnits(run);
            }
        }
    }

    std::map<std::string, double> medians;
    bool failed = false;

private:
    double InUnits(const Run& run) const {
        double seconds = 1;
        switch (run.time_unit) {
            case benchmark::kNanosecond: seconds = 1e-9; break;
            case benchmark::kMicrosecond: seconds = 1e-6; break;
            case benchmark::kMillisecond: seconds = 1e-3; break;
            case benchmark::kSecond: seconds = 1; break;
        }
        return run.GetAdjustedRealTime() * seconds / secondsPerUnit_;
    }

    double secondsPerUnit_;
};

}  // namespace bench

#pragma once

// The search benchmarks' shared set-up: each family member registered under
// its name and timed in milliseconds, and the machine's load average printed
// beside the figures (a loaded machine's ratios are read with care).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <utility>

namespace bench {

// `time(state)` registered as `name`; on the wall clock when the timed work
// runs on other threads too (the calling thread's time alone would flatter it).
template <class Time>
void RegisterMilliseconds(const std::string& name, Time time, bool wallClock = false) {
    benchmark::internal::Benchmark* family =
        benchmark::RegisterBenchmark(name.c_str(), [time = std::move(time)](benchmark::State& s) {
            time(s);
        })->Unit(benchmark::kMillisecond);
    if (wallClock) family->UseRealTime();
}

// The 1, 5 and 15 minute load averages as /proc/loadavg gives them.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace bench

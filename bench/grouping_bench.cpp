// Times the core's grouping run against the step-by-step run and against a
// floor that only makes the same draws and adds the weights, on the same
// inputs, in one process; then prints the ratios of the medians.
//
//   build/default/bench/grouping_bench            (defaults: 7 repetitions, interleaved)
//
// Families: Core/<case>, StepByStep/<case>, Floor/<case>.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/benchmark_defaults.h"
#include "bench/counting_allocator.h"
#include "bench/grid_tables.h"
#include "bench/median_collector.h"
#include "core/balance_test.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/random_source.h"
#include "tests/support/step_by_step_run.h"

namespace {

using RunFunction = void (*)(const std::string&, const std::string&, const std::string&, const core::Roster&,
                             core::ResultTable&, const core::RunSinks&, core::RandomSource&);

void CoreRun(const std::string& tolerance, const std::string& total, const std::string& groups,
             const core::Roster& roster, core::ResultTable& result, const core::RunSinks& sinks,
             core::RandomSource& random) {
    core::GroupingRun(tolerance, total, groups, roster, result, sinks, random);
}

// The same run counting decimal readings: on whole-number rosters it makes the
// same attempts, so it times what reading and adding decimals cost.
void CoreDecimalRun(const std::string& tolerance, const std::string& total, const std::string& groups,
                    const core::Roster& roster, core::ResultTable& result, const core::RunSinks& sinks,
                    core::RandomSource& random) {
    core::GroupingRun(tolerance, total, groups, roster, result, sinks, random,
                      core::RunOptions{core::BalanceRule::kNeighbouringGroups, nullptr, core::WeightReading::kDecimal});
}

struct BenchCase {
    std::string name;
    int subjects;
    int groups;
    std::string tolerance;
    bool withStepByStep;               // the step-by-step run of some cases takes many seconds per run
    std::vector<std::string> weights;  // empty: realistic weights of 180 to 260 g
};

struct Inputs {
    BenchCase benchCase;
    core::MemoryRoster roster;
    std::string total;
    std::string groups;
};

// What one run reported, as the window would show it.
struct Observed {
    std::string statusText;
    std::string message;
    long long attempts = 0;
    long long allocationsAtFirstProgress = 0;
    long long allocationsAtLastProgress = 0;
    core::RunSinks sinks;

    Observed() {
        statusText.reserve(64);
        message.reserve(128);
        sinks.message = [this](const std::string& text) { message = text; };
        sinks.selectRosterRow = [](std::int32_t) {};
        sinks.progress = [this](const std::string& text) {
            statusText = text;
            const long long now = bench::AllocationCount();
            if (attempts++ == 0) allocationsAtFirstProgress = now;
            allocationsAtLastProgress = now;
        };
    }
    void Clear() {
        statusText.clear();
        message.clear();
        attempts = 0;
    }
};

// The core's run from seed 0: what every benchmark of the case must reproduce.
struct Reference {
    long long attempts;
    std::uint32_t seedAfter;
    std::string statusText;
    std::string message;
};

Inputs MakeInputs(const BenchCase& benchCase) {
    Inputs inputs{benchCase, {}, std::to_string(benchCase.subjects), std::to_string(benchCase.groups)};
    if (benchCase.weights.empty()) {
        inputs.roster = bench::RealisticRoster(benchCase.subjects);
    } else {
        for (std::size_t s = 0; s < benchCase.weights.size(); ++s) {
            inputs.roster.Add({std::to_string(s + 1), benchCase.weights[s]});
        }
    }
    return inputs;
}

Reference MakeReference(const Inputs& in) {
    bench::GridTable table(3 * in.benchCase.groups);
    Observed observed;
    core::RandomSource random(0);
    core::GroupingRun(in.benchCase.tolerance, in.total, in.groups, in.roster, table, observed.sinks, random);
    return {observed.attempts, random.Seed(), observed.statusText, observed.message};
}

bool Matches(const Reference& ref, long long attempts, std::uint32_t seed, benchmark::State& state) {
    if (attempts == ref.attempts && seed == ref.seedAfter) return true;
    state.SkipWithError("run differs from the core's run on the same input");
    return false;
}

void TimeRun(benchmark::State& state, const Inputs& in, const Reference& ref, RunFunction run) {
    bench::GridTable table(3 * in.benchCase.groups);
    Observed observed;
    std::uint32_t seedAfter = 0;
    for (auto _ : state) {
        observed.Clear();
        core::RandomSource random(0);
        run(in.benchCase.tolerance, in.total, in.groups, in.roster, table, observed.sinks, random);
        seedAfter = random.Seed();
        benchmark::DoNotOptimize(table);
    }
    if (!Matches(ref, observed.attempts, seedAfter, state)) return;
    if (observed.statusText != ref.statusText || observed.message != ref.message) {
        state.SkipWithError("progress or message differs from the core's run");
        return;
    }
    // One more run, untimed, with the table already grown: what it allocates
    // in all, and what it allocates once the first attempt has been reported.
    observed.Clear();
    core::RandomSource random(0);
    const long long before = bench::AllocationCount();
    run(in.benchCase.tolerance, in.total, in.groups, in.roster, table, observed.sinks, random);
    const long long after = bench::AllocationCount();
    state.counters["attempts"] = static_cast<double>(observed.attempts);
    state.counters["allocs/run"] = static_cast<double>(after - before);
    state.counters["allocs/attempt"] =
        observed.attempts > 1
            ? static_cast<double>(observed.allocationsAtLastProgress - observed.allocationsAtFirstProgress) /
                  static_cast<double>(observed.attempts - 1)
            : 0.0;
}

// The floor: the same draws, with the same pool sizes and discarded zeros, and
// the same extended-precision additions, but of the weight in the drawn slot's
// place of a plain array: no search, no pool to keep in order, no result table,
// no progress. The weights are read from the roster once per run, and each
// attempt ends with the balance test on its sums. It makes as many attempts as
// the core's run.
void FloorRun(const Inputs& in, const Reference& ref, double tolerance, std::vector<std::int32_t>& weights,
              std::vector<double>& sums, core::RandomSource& random) {
    const std::int32_t rowCount = in.roster.RowCount();
    weights.resize(static_cast<std::size_t>(rowCount - 1));
    for (std::int32_t row = 1; row < rowCount; ++row) {
        weights[static_cast<std::size_t>(row - 1)] = core::ParseInteger(in.roster.Cell(1, row)).value;
    }
    const auto groups = static_cast<std::uint32_t>(in.benchCase.groups);
    std::uint32_t seed = random.Seed();
    for (long long attempt = 0; attempt < ref.attempts; ++attempt) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::uint32_t group = 0;
        for (auto poolSize = static_cast<std::uint32_t>(rowCount); poolSize > 1; --poolSize) {
            std::uint32_t slot;
            do {
                seed = core::RandomSource::NextSeed(seed);
                slot = core::RandomSource::Scale(poolSize, seed);
            } while (slot == 0);
            sums[group] = core::AddWeight(sums[group], weights[slot - 1]);
            if (++group == groups) group = 0;
        }
        benchmark::DoNotOptimize(core::PassesBalanceTest(sums, groups, tolerance));
    }
    random.SetSeed(seed);
}

void TimeFloor(benchmark::State& state, const Inputs& in, const Reference& ref) {
    const double tolerance = core::ParseReal(in.benchCase.tolerance).value;
    std::vector<std::int32_t> weights(static_cast<std::size_t>(in.benchCase.subjects));
    std::vector<double> sums(static_cast<std::size_t>(in.benchCase.groups));
    std::uint32_t seedAfter = 0;
    for (auto _ : state) {
        core::RandomSource random(0);
        FloorRun(in, ref, tolerance, weights, sums, random);
        seedAfter = random.Seed();
        benchmark::DoNotOptimize(sums.data());
    }
    if (!Matches(ref, ref.attempts, seedAfter, state)) return;
    state.counters["attempts"] = static_cast<double>(ref.attempts);
}

std::vector<BenchCase> Cases() {
    return {
        // No split passes: 100001 attempts, then the limit message.
        {"limit6", 6, 2, "0.05", true, {"150", "250", "150", "250", "150", "250"}},
        {"n60_g4", 60, 4, "0.005", true, {}},       // 377 attempts
        {"n600_g6", 600, 6, "0.005", true, {}},     // 568 attempts
        {"n6000_g10", 6000, 10, "0.05", true, {}},  // the first attempt passes
        // Core and floor only: 25 attempts, the step-by-step run would take seconds.
        {"n6000_g10_tol0.005", 6000, 10, "0.005", false, {}},
    };
}

// ---- Medians, collected while the console report is printed -----------------

using bench::MedianCollector;

struct Target {
    double stepByStepOverCore;  // at least; 0: none
    double coreOverFloor;       // at most
};

const std::map<std::string, Target> kTargets = {
    {"limit6", {5, 3}},
    {"n60_g4", {0, 3}},
    {"n600_g6", {30, 3}},
    {"n6000_g10", {300, 3}},
    {"n6000_g10_tol0.005", {0, 3}},
};

void PrintSummary(const MedianCollector& collector) {
    std::printf("\nMedians of this run (ms) and their ratios; targets in brackets\n");
    std::printf("%-20s %12s %12s %12s %18s %16s\n", "case", "core", "step-by-step", "floor", "step-by-step/core",
                "core/floor");
    for (const BenchCase& c : Cases()) {
        const auto find = [&](const std::string& family) {
            const auto it = collector.medians.find(family + "/" + c.name);
            return it == collector.medians.end() ? -1.0 : it->second / 1e6;
        };
        const double core = find("Core"), steps = find("StepByStep"), floor = find("Floor");
        if (core < 0) continue;
        const Target target = kTargets.at(c.name);
        char stepRatio[64] = "-", floorRatio[64] = "-";
        if (steps > 0) {
            const double r = steps / core;
            if (target.stepByStepOverCore > 0) {
                std::snprintf(stepRatio, sizeof stepRatio, "%.1fx [>=%g %s]", r, target.stepByStepOverCore,
                              r >= target.stepByStepOverCore ? "met" : "MISSED");
            } else {
                std::snprintf(stepRatio, sizeof stepRatio, "%.1fx", r);
            }
        }
        if (floor > 0) {
            const double r = core / floor;
            std::snprintf(floorRatio, sizeof floorRatio, "%.2fx [<=%g %s]", r, target.coreOverFloor,
                          r <= target.coreOverFloor ? "met" : "MISSED");
        }
        char stepsText[32] = "-", floorText[32] = "-";
        if (steps > 0) std::snprintf(stepsText, sizeof stepsText, "%.3f", steps);
        if (floor > 0) std::snprintf(floorText, sizeof floorText, "%.3f", floor);
        std::printf("%-20s %12.3f %12s %12s %18s %16s\n", c.name.c_str(), core, stepsText, floorText, stepRatio,
                    floorRatio);
    }
    std::printf("\nCounting decimal readings (same attempts on these whole-number rosters), ms\n");
    std::printf("%-20s %12s %12s %12s\n", "case", "core", "decimal", "decimal/core");
    for (const BenchCase& c : Cases()) {
        const auto core = collector.medians.find("Core/" + c.name);
        const auto decimal = collector.medians.find("CoreDecimal/" + c.name);
        if (core == collector.medians.end() || decimal == collector.medians.end()) continue;
        std::printf("%-20s %12.3f %12.3f %11.2fx\n", c.name.c_str(), core->second / 1e6, decimal->second / 1e6,
                    decimal->second / core->second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::InitializeWithDefaults(argc, argv)) return 1;

    // Inputs and references live until the end of main; the benchmarks refer to them.
    std::vector<Inputs> inputs;
    for (const BenchCase& c : Cases()) inputs.push_back(MakeInputs(c));
    std::vector<Reference> references;
    for (const Inputs& in : inputs) references.push_back(MakeReference(in));

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Inputs& in = inputs[i];
        const Reference& ref = references[i];
        benchmark::RegisterBenchmark(("Core/" + in.benchCase.name).c_str(), [&in, &ref](benchmark::State& s) {
            TimeRun(s, in, ref, CoreRun);
        })->Unit(benchmark::kMillisecond);
        if (in.benchCase.withStepByStep) {
            benchmark::RegisterBenchmark(("StepByStep/" + in.benchCase.name).c_str(), [&in, &ref](benchmark::State& s) {
                TimeRun(s, in, ref, testing_support::StepByStepGroupingRun);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("CoreDecimal/" + in.benchCase.name).c_str(), [&in, &ref](benchmark::State& s) {
            TimeRun(s, in, ref, CoreDecimalRun);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Floor/" + in.benchCase.name).c_str(), [&in, &ref](benchmark::State& s) {
            TimeFloor(s, in, ref);
        })->Unit(benchmark::kMillisecond);
    }

    MedianCollector collector(1e-9);
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintSummary(collector);
    benchmark::Shutdown();
    return collector.failed ? 1 : 0;
}

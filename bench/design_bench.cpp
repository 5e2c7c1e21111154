// Times a run with a design (two strata, two measures) against the run
// without one on the same roster, side by side in one process, and prints
// the cost per attempt of each and their ratio.
//
//   build/default/bench/design_bench            (defaults: 7 repetitions, interleaved)
//
// Every run ends at the limit of failed attempts, 100001 attempts, so the
// time per attempt is the run's time over 100001. The plain run fails each
// attempt at its first comparison (tolerance -1). The run with a design is
// given tolerances that let the weight and the first measure pass and the
// second measure fail: every attempt deals, adds three quantities and makes
// every comparison, the most an attempt can cost. It also keeps the closest
// attempt, which measures every failed attempt once more.
//
// Families: Plain/<case>, Design/<case>, DesignWithinStrata/<case>.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/benchmark_defaults.h"
#include "bench/grid_tables.h"
#include "bench/median_collector.h"
#include "core/design.h"
#include "core/grouping_run.h"

namespace {

class DesignRoster : public core::Roster {
public:
    explicit DesignRoster(int subjects) {
        std::mt19937 gen(7u);
        rows_.push_back({"编号", "体重", "性别", "瘤体积", "摄食量"});
        for (int s = 1; s <= subjects; ++s) {
            std::string id("S");
            id += std::to_string(s);
            std::string weight = std::to_string(180 + gen() % 81);
            std::string sex(s % 2 ? "雌" : "雄");
            std::string volume = std::to_string(100 + gen() % 400);
            volume += '.';
            volume += std::to_string(gen() % 10);
            std::string intake = std::to_string(15 + gen() % 10);
            rows_.push_back({std::move(id), std::move(weight), std::move(sex), std::move(volume), std::move(intake)});
        }
    }
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()); }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

struct Case {
    std::string name;
    int subjects;
    int groups;
};

std::vector<Case> Cases() { return {{"n40_g4", 40, 4}, {"n200_g10", 200, 10}, {"n600_g6", 600, 6}}; }

core::Design TwoStrataTwoMeasures(bool withinStrata) {
    core::Design design;
    design.columns = {
        {"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
        {"瘤体积", core::ColumnRole::kMeasure, "1e9", core::WeightReading::kDecimal},
        {"摄食量", core::ColumnRole::kMeasure, "-1", core::WeightReading::kWholeNumber},
    };
    design.balanceWithinStrata = withinStrata;
    return design;
}

struct Sinks {
    long long attempts = 0;
    core::RunSinks sinks;
    Sinks() {
        sinks.message = [](const std::string&) {};
        sinks.selectRosterRow = [](std::int32_t) {};
        sinks.progress = [this](const std::string&) { ++attempts; };
    }
};

void TimeRun(benchmark::State& state, const Case& c, const core::Design* design, const std::string& tolerance) {
    const DesignRoster roster(c.subjects);
    bench::GridTable table(3 * c.groups);
    Sinks sinks;
    std::optional<core::ClosestAttempt> closest;
    core::RunOptions options;
    options.design = design;
    options.closestAtLimit = &closest;
    for (auto _ : state) {
        sinks.attempts = 0;
        core::RandomSource random(0);
        core::GroupingRun(tolerance, std::to_string(c.subjects), std::to_string(c.groups), roster, table, sinks.sinks,
                          random, options);
        benchmark::DoNotOptimize(table);
    }
    if (sinks.attempts != core::kMaxFailedAttempts + 1 || (design && !closest)) {
        state.SkipWithError("the run did not end at the limit");
        return;
    }
    state.counters["attempts"] = static_cast<double>(sinks.attempts);
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::InitializeWithDefaults(argc, argv)) return 1;
    static const core::Design design = TwoStrataTwoMeasures(false);
    static const core::Design within = TwoStrataTwoMeasures(true);
    static const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(("Plain/" + c.name).c_str(), [&c](benchmark::State& s) {
            TimeRun(s, c, nullptr, "-1");
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Design/" + c.name).c_str(), [&c](benchmark::State& s) {
            TimeRun(s, c, &design, "1e9");
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DesignWithinStrata/" + c.name).c_str(), [&c](benchmark::State& s) {
            TimeRun(s, c, &within, "1e9");
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DesignFailingOnWeight/" + c.name).c_str(), [&c](benchmark::State& s) {
            TimeRun(s, c, &design, "-1");
        })->Unit(benchmark::kMillisecond);
    }
    bench::MedianCollector collector(1e-9);
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\nPer attempt (ns), medians of this run; target: design/plain <= 1.3\n");
    std::printf("%-12s %10s %10s %14s %16s %13s %13s %15s\n", "case", "plain", "design", "within strata",
                "fails on weight", "design/plain", "within/plain", "on weight/plain");
    const double attempts = core::kMaxFailedAttempts + 1;
    for (const Case& c : cases) {
        const auto find = [&](const std::string& family) {
            const auto it = collector.medians.find(family + "/" + c.name);
            return it == collector.medians.end() ? -1.0 : it->second / attempts;
        };
        const double plain = find("Plain"), designed = find("Design"), inStrata = find("DesignWithinStrata"),
                     onWeight = find("DesignFailingOnWeight");
        if (plain <= 0 || designed <= 0 || inStrata <= 0 || onWeight <= 0) continue;
        std::printf("%-12s %10.1f %10.1f %14.1f %16.1f %12.2fx %12.2fx %14.2fx\n", c.name.c_str(), plain, designed,
                    inStrata, onWeight, designed / plain, inStrata / plain, onWeight / plain);
    }
    benchmark::Shutdown();
    return collector.failed ? 1 : 0;
}

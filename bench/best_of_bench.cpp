// The best of N attempts timed beside the grouping run on the same rosters, in
// one process, and the search's scaling over threads; then the ratios of the
// medians, the machine's core count and its load while the run lasted.
//
//   build/default/bench/best_of_bench            (defaults: 7 repetitions, interleaved)
//
// Families:
//   Run/<case>            the grouping run held to K failing attempts (tolerance -1)
//   Search1/<case>        the search of N = K attempts on one thread, from the texts to the shown groups
//   Skip/<case>           the draws of K attempts alone: what finding the blocks' seeds costs
//   Threads/<case>/<t>    the search's attempts on t threads (t = 1, 2, 4, 8 and every core)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_defaults.h"
#include "bench/grid_tables.h"
#include "bench/median_collector.h"
#include "bench/registered_family.h"
#include "core/best_of_search.h"
#include "core/grouping_run.h"
#include "core/roster_snapshot.h"

namespace {

// Attempts fall as subjects rise, so subjects times attempts stays equal: 60 x 100,000 = 600 x
// 10,000 = 6,000 x 1,000 = 6,000,000. The thread runs take ten times as many attempts in each
// case.
struct BenchCase {
    std::string name;
    int subjects;
    int groups;
    std::uint32_t attempts;        // K: attempts per timed run
    std::uint32_t threadAttempts;  // N of the thread scaling runs
};

std::vector<BenchCase> Cases() {
    return {
        {"n60_g4", 60, 4, 100000, 1000000},
        {"n600_g6", 600, 6, 10000, 100000},
        {"n6000_g10", 6000, 10, 1000, 10000},
    };
}

struct Inputs {
    // One case's arguments, filled by main before the timing starts. The counts are kept as texts
    // too, because GroupingRun and BestOfSearch are given texts, while SearchAttempts works from
    // the snapshot.
    BenchCase benchCase;
    core::MemoryRoster roster;
    std::string total;
    std::string groups;
    core::RosterSnapshot snapshot;
};

// Thrown by the progress sink to leave GroupingRun from inside; TimeRun catches it as the normal
// end of a timed run.
struct StopRun {};

// The sinks drop messages and row selections and count progress calls through progressCount, which
// must outlive them. The call that brings the count to stopAfter throws StopRun. With stopAfter 0
// the count can match only by wrapping round at 2^32, so in practice nothing is thrown.
core::RunSinks QuietSinks(std::uint32_t* progressCount, std::uint32_t stopAfter) {
    core::RunSinks sinks;
    sinks.message = [](const std::string&) {};
    sinks.selectRosterRow = [](std::int32_t) {};
    sinks.progress = [progressCount, stopAfter](const std::string&) {
        if (++*progressCount == stopAfter) throw StopRun{};
    };
    return sinks;
}

// The run with a tolerance no attempt passes, stopped after K attempts: the run's own attempts per second.
void TimeRun(benchmark::State& state, const Inputs& in) {
    bench::GridTable table(3 * in.benchCase.groups);
    for (auto _ : state) {
        std::uint32_t progress = 0;
        const core::RunSinks sinks = QuietSinks(&progress, in.benchCase.attempts);
        // A new source with seed 0 in each iteration makes the iterations repeat the same work.
        core::RandomSource random(0);
        try {
            core::GroupingRun("-1", in.total, in.groups, in.roster, table, sinks, random);
        } catch (const StopRun&) {}
        // A different count means the run returned by itself before K progress calls, so its time
        // would not be that of K attempts.
        if (progress != in.benchCase.attempts) state.SkipWithError("the run ended early");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.benchCase.attempts);
}

// The table, sinks and options are made once, outside the timed loop. The random source is made
// again in each iteration so that the search starts from seed 0 every time. The progress count is
// not read here.
void TimeSearchOneThread(benchmark::State& state, const Inputs& in) {
    bench::GridTable table(3 * in.benchCase.groups);
    std::uint32_t progress = 0;
    const core::RunSinks sinks = QuietSinks(&progress, 0);
    core::BestOfOptions options;
    options.attemptsText = std::to_string(in.benchCase.attempts);
    options.control.threads = 1;
    for (auto _ : state) {
        core::RandomSource random(0);
        core::BestOfSearch("0.05", in.total, in.groups, in.roster, table, sinks, random, options);
        benchmark::DoNotOptimize(random.Seed());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.benchCase.attempts);
}

void TimeSkip(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            core::SkipAttempts(0, in.benchCase.attempts, static_cast<std::uint32_t>(in.benchCase.subjects)));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.benchCase.attempts);
}

// Calls SearchAttempts on the snapshot that main has already read, so reading the roster is not
// part of this time. It runs threadAttempts attempts, not the K of the other families.
void TimeThreads(benchmark::State& state, const Inputs& in, unsigned threads) {
    const core::SearchSubject subject{&in.snapshot, in.benchCase.groups, 0.05, core::WeightReading::kWholeNumber};
    core::SearchControl control;
    control.threads = threads;
    for (auto _ : state) {
        const auto summary = core::SearchAttempts(subject, 0, in.benchCase.threadAttempts, control);
        benchmark::DoNotOptimize(summary->bestIndex);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * in.benchCase.threadAttempts);
}

std::vector<unsigned> ThreadCounts() {
    // hardware_concurrency may return 0 when the count is unknown; at least one thread is used
    // then.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<unsigned> counts;
    for (const unsigned t : {1u, 2u, 4u, 8u}) {
        // The strict comparison keeps the core count from appearing twice, which would register
        // one benchmark name twice. With 15 cores the list is 1, 2, 4, 8, 15; with 4 it is 1, 2,
        // 4. PrintSummary relies on 1 being present and on the core count being last.
        if (t < cores) counts.push_back(t);
    }
    counts.push_back(cores);
    return counts;
}

void PrintSummary(const bench::MedianCollector& collector, const std::string& loadBefore) {
    const auto ms = [&](const std::string& name) {
        const auto it = collector.medians.find(name);
        // A benchmark that has no median, for example one left out by a filter, gives -1 instead
        // of a time.
        return it == collector.medians.end() ? -1.0 : it->second / 1e6;
    };
    std::printf("\nCores reported: %u; load average before: %s, after: %s\n", std::thread::hardware_concurrency(),
                loadBefore.c_str(), bench::LoadAverage().c_str());
    std::printf("\nOne thread, attempts per second (medians); target search/run >= 1/1.2 = 0.83\n");
    std::printf("%-12s %14s %14s %14s %10s %12s\n", "case", "run", "search", "skip only", "search/run", "skip/search");
    for (const BenchCase& c : Cases()) {
        // Attempts divided by seconds: 100,000 attempts in a median of 50 ms are 100,000 / 0.05 =
        // 2,000,000 per second.
        const double run = c.attempts / (ms("Run/" + c.name) / 1e3);
        const double search = c.attempts / (ms("Search1/" + c.name) / 1e3);
        const double skip = c.attempts / (ms("Skip/" + c.name) / 1e3);
        std::printf("%-12s %14.0f %14.0f %14.0f %10.2f %12.1f\n", c.name.c_str(), run, search, skip, search / run,
                    skip / search);
    }
    std::printf("\nThreads: time of N attempts (ms) and speed-up over one thread; target >= 0.8 x threads\n");
    for (const BenchCase& c : Cases()) {
        // The one-thread time is the base of the speed-ups in this row. The names built here must
        // match those registered in main, or the lookup finds nothing.
        const double one = ms("Threads/" + c.name + "/1");
        std::printf("%-12s N=%-9u", c.name.c_str(), c.threadAttempts);
        for (const unsigned t : ThreadCounts()) {
            const double time = ms("Threads/" + c.name + "/" + std::to_string(t));
            // With 800 ms on one thread and 250 ms on 4, this prints x3.20 and 0.80 per thread,
            // just at the target.
            std::printf("  %u: %.1f ms (x%.2f = %.2f/thread)", t, time, one / time, one / time / t);
        }
        std::printf("\n");
    }
    std::printf(
        "\n1,000,000 attempts of 60 subjects in 4 groups on every core: %.1f ms (target < 100 ms on 15 cores)\n",
        ms("Threads/n60_g4/" + std::to_string(ThreadCounts().back())));
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::InitializeWithDefaults(argc, argv)) return 1;
    // Taken before the benchmarks put their own load on the machine; PrintSummary takes the second
    // reading after them.
    const std::string loadBefore = bench::LoadAverage();
    std::vector<Inputs> inputs;
    inputs.reserve(Cases().size());
    for (const BenchCase& c : Cases()) {
        Inputs& in = inputs.emplace_back();
        in.benchCase = c;
        in.roster = bench::RealisticRoster(c.subjects);
        in.total = std::to_string(c.subjects);
        in.groups = std::to_string(c.groups);
        // Reading the snapshot once here keeps that cost out of the Threads family. A roster that
        // fails the check ends the program before anything is timed.
        if (!in.snapshot.ReadChecked(in.roster, QuietSinks(nullptr, 0))) return 1;
    }
    // The lambdas hold references to the elements of inputs and run only in
    // RunSpecifiedBenchmarks, so inputs must neither grow nor be destroyed between this loop and
    // the end of that call.
    for (const Inputs& in : inputs) {
        const std::string& name = in.benchCase.name;
        bench::RegisterMilliseconds("Run/" + name, [&in](benchmark::State& s) { TimeRun(s, in); });
        bench::RegisterMilliseconds("Search1/" + name, [&in](benchmark::State& s) { TimeSearchOneThread(s, in); });
        bench::RegisterMilliseconds("Skip/" + name, [&in](benchmark::State& s) { TimeSkip(s, in); });
        for (const unsigned t : ThreadCounts()) {
            bench::RegisterMilliseconds(
                "Threads/" + name + "/" + std::to_string(t), [&in, t](benchmark::State& s) { TimeThreads(s, in, t); },
                true);
        }
    }
    bench::MedianCollector collector(1e-9);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // Must follow the benchmark run, which fills the collector's medians.
    PrintSummary(collector, loadBefore);
    return collector.failed ? 1 : 0;
}

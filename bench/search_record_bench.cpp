// The record of a best-of-N search: its fast verification beside one
// attempt's dealing and the record's reading, its full verification beside
// the search itself, in one process; then the ratios of the medians, the
// machine's core count and its load while the run lasted.
//
//   build/default/bench/search_record_bench      (defaults: 7 repetitions, interleaved)
//
// Families:
//   Deal/<case>     one attempt dealt from the chosen attempt's seed (the roster read beforehand)
//   Read/<case>     ParseRecord of the saved record
//   Fast/<case>     ParseRecord, then the fast verification: what `grouping-cli verify` does after opening the file
//   Search/<case>   the N attempts on every core
//   Full/<case>     the full verification of the record read beforehand, on every core

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_defaults.h"
#include "bench/grid_tables.h"
#include "bench/median_collector.h"
#include "bench/registered_family.h"
#include "core/best_of_search.h"
#include "core/roster_snapshot.h"
#include "digest/sha256.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "run_record/verify_search.h"

namespace {

// One workload. The name is the suffix of the benchmark names and the key by which PrintSummary
// finds the medians again, so it has to be unique.
struct BenchCase {
    std::string name;
    int subjects;
    int groups;
    std::uint32_t attempts;  // N
};

// Subjects times attempts is 60 million in each case (60 x 1000000, 600 x 100000, 6000 x 10000),
// so the roster grows while the number of subjects dealt stays equal.
std::vector<BenchCase> Cases() {
    return {{"n60_g4", 60, 4, 1000000}, {"n600_g6", 600, 6, 100000}, {"n6000_g10", 6000, 10, 10000}};
}

// A plain function whose address can be passed on; making and parsing a record must use the same
// digest.
std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

// What one case needs, filled once by Prepare so that no timed loop pays for it; the timing
// functions only read it.
struct Inputs {
    BenchCase benchCase;
    core::MemoryRoster roster;
    core::RosterSnapshot snapshot;
    core::BestOfResult result;
    std::string text;  // the saved record
    run_record::RunRecord record;
};

// Sinks that drop whatever they are given. The object is static, so the returned reference stays
// valid for every caller.
const core::RunSinks& Quiet() {
    static const core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    return sinks;
}

// Expects benchCase to be set and fills the rest from it. Returns false if the roster fails its
// check or the search leaves no result.
bool Prepare(Inputs& in) {
    in.roster = bench::RealisticRoster(in.benchCase.subjects);
    if (!in.snapshot.ReadChecked(in.roster, Quiet())) return false;
    bench::GridTable table(3 * in.benchCase.groups);
    core::RandomSource random(0);
    std::optional<core::BestOfResult> result;
    core::BestOfOptions options;
    options.attemptsText = std::to_string(in.benchCase.attempts);
    // The search hands its result back through this pointer; an optional still empty afterwards
    // means that it ended without groups.
    options.result = &result;
    core::BestOfSearch("0.05", std::to_string(in.benchCase.subjects), std::to_string(in.benchCase.groups), in.roster,
                       table, Quiet(), random, options);
    if (!result) return false;
    in.result = std::move(*result);
    in.text =
        run_record::SaveRecord(run_record::MakeSearchRecord(in.result, {"2026-12-24 12:00:00", "1.0", 1}, &Sha256));
    // Parsed back from the text, so the full verification works on what a reader of the saved
    // record gets.
    in.record = run_record::ParseRecord(in.text, &Sha256);
    return true;
}

// Group count and 0.05 must agree with what Prepare gave the search, or the timed work would
// differ from the recorded one. The subject points into the inputs, which must outlive it.
core::SearchSubject SubjectOf(const Inputs& in) {
    return {&in.snapshot, in.benchCase.groups, 0.05, core::WeightReading::kWholeNumber};
}

void TimeDeal(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) benchmark::DoNotOptimize(core::DealAttemptFrom(SubjectOf(in), in.result.summary.bestSeed));
}

void TimeRead(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) benchmark::DoNotOptimize(run_record::ParseRecord(in.text, &Sha256));
}

// Parsing is inside the loop on purpose: the summary holds this time against deal plus read. A
// mismatch marks the benchmark as failed instead of timing a wrong answer.
void TimeFast(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) {
        const run_record::RunRecord record = run_record::ParseRecord(in.text, &Sha256);
        const run_record::Verification v = run_record::VerifySearchRecord(record, {}, {});
        if (!v.matches) state.SkipWithError(v.line.c_str());
    }
}

// Runs the attempts from 0 on straight from the snapshot, without the reading of texts and the
// output table that BestOfSearch is given in Prepare.
void TimeSearch(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) {
        const auto summary = core::SearchAttempts(SubjectOf(in), 0, in.benchCase.attempts, core::SearchControl{});
        benchmark::DoNotOptimize(summary->bestIndex);
    }
}

// Uses the record parsed beforehand, so full / search compares the two computations without the
// reading.
void TimeFull(benchmark::State& state, const Inputs& in) {
    for (auto _ : state) {
        const run_record::Verification v = run_record::VerifySearchRecord(in.record, {true, 0}, {});
        if (!v.matches) state.SkipWithError(v.line.c_str());
    }
}

void PrintSummary(const bench::MedianCollector& collector, const std::string& loadBefore) {
    // Medians are kept in nanoseconds: 2500000 becomes 2.5 ms. A name without a median gives -1,
    // which no real time can be.
    const auto ms = [&](const std::string& name) {
        const auto it = collector.medians.find(name);
        return it == collector.medians.end() ? -1.0 : it->second / 1e6;
    };
    std::printf("\nCores reported: %u; load average before: %s, after: %s\n", std::thread::hardware_concurrency(),
                loadBefore.c_str(), bench::LoadAverage().c_str());
    std::printf("\nMedians in ms. Target: fast <= deal + read; full / search about 1\n");
    std::printf("%-10s %9s %10s %9s %9s %12s %10s %10s %12s\n", "case", "N", "deal", "read", "fast", "fast/(d+r)",
                "search", "full", "full/search");
    for (const BenchCase& c : Cases()) {
        const double deal = ms("Deal/" + c.name), read = ms("Read/" + c.name), fast = ms("Fast/" + c.name);
        const double search = ms("Search/" + c.name), full = ms("Full/" + c.name);
        // With deal 1, read 2 and fast 3 ms the first ratio is 3 / (1 + 2) = 1.00, just on the
        // target.
        std::printf("%-10s %9u %10.4f %9.3f %9.3f %12.2f %10.1f %10.1f %12.2f\n", c.name.c_str(), c.attempts, deal,
                    read, fast, fast / (deal + read), search, full, full / search);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::InitializeWithDefaults(argc, argv)) return 1;
    // Taken before Prepare, whose searches load the machine themselves.
    const std::string loadBefore = bench::LoadAverage();
    // Sized once and not resized afterwards: the registered lambdas hold references to the
    // elements until the benchmarks have run.
    std::vector<Inputs> inputs(Cases().size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        Inputs& in = inputs[i];
        in.benchCase = Cases()[i];
        if (!Prepare(in)) {
            std::fprintf(stderr, "%s: the search did not end with groups\n", in.benchCase.name.c_str());
            return 1;
        }
        const std::string& name = in.benchCase.name;
        bench::RegisterMilliseconds("Deal/" + name, [&in](benchmark::State& s) { TimeDeal(s, in); });
        bench::RegisterMilliseconds("Read/" + name, [&in](benchmark::State& s) { TimeRead(s, in); });
        bench::RegisterMilliseconds("Fast/" + name, [&in](benchmark::State& s) { TimeFast(s, in); });
        bench::RegisterMilliseconds(
            "Search/" + name, [&in](benchmark::State& s) { TimeSearch(s, in); }, true);
        bench::RegisterMilliseconds(
            "Full/" + name, [&in](benchmark::State& s) { TimeFull(s, in); }, true);
    }
    bench::MedianCollector collector(1e-9);
    // Registration only stored the lambdas; they run here, while the inputs are still alive, and
    // the collector gathers the medians for the summary.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector, loadBefore);
    return collector.failed ? 1 : 0;
}

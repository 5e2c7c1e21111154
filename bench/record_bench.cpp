// Times what follows a run: its figures, its record saved and read back, and
// the verification of the record, side by side with the run it records, on
// the same inputs in one process; then prints the medians and their ratios.
//
//   build/default/bench/record_bench            (defaults: 7 repetitions, interleaved)
//
// The digests are computed with OpenSSL's libcrypto, as the window does;
// MakeRecordQt/<case> makes the same record with Qt's QCryptographicHash, the
// window's digest before, when the window is built.
//
// Families: Run/<case>, Figures/<case>, MakeRecord/<case>, Save/<case>,
// Parse/<case>, Verify/<case>; and BalanceTest/<rule> on 1000 group sums.
// ParseFloor/<case> is what opening a record cannot go below: the same bytes
// parsed by RapidJSON with the reader's flags and digested once.
// Open/<case> opens the saved record from a file (LoadRecordFile), beside
// OpenFloor/<case>: the same file read, parsed by RapidJSON and digested once;
// OpenInFull/<case> opens the same record laid out otherwise (a blank before
// it), which is read through a document tree and checked in full.
// Digest/<case> is libcrypto's SHA-256 of the record's text alone, the part
// of MakeRecord that the digest library decides (DigestQt/<case>: Qt's).

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "bench/benchmark_defaults.h"
#include "bench/grid_tables.h"
#include "bench/median_collector.h"
#include "core/balance_test.h"
#include "core/grouping_run.h"
#include "digest/sha256.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "run_record/verify_record.h"
#include "safe_files/regular_file_reader.h"
#include "safe_files/safe_file_writer.h"

#ifdef RECORD_BENCH_WITH_QT_HASH
#include <QCryptographicHash>
#endif

namespace {

// Measures what follows a finished run against the run itself. Prepare makes one outcome, record
// and pair of files per case before any timing, and the Time functions read that shared material,
// so the families of a case work on the same inputs. main registers them as family/case, the
// collector keeps their medians under those names, and PrintSummary looks them up by the same
// strings, so a family renamed in main must be renamed there too.
struct RecordCase {
    std::string name;
    int subjects;
    int groups;
    std::string tolerance;
};

// main prepares from this list and PrintSummary walks it again; each name becomes part of
// benchmark names and file names.
std::vector<RecordCase> Cases() {
    return {
        {"n10000_g1000", 10000, 1000, "0.2"},       // the size the figures must handle within 50 ms
        {"n6000_g10_tol0.005", 6000, 10, "0.005"},  // 25 attempts
        {"n600_g6_tol0.005", 600, 6, "0.005"},      // 568 attempts
    };
}

core::RunSinks QuietSinks() {
    return {[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
}

struct Prepared {
    RecordCase recordCase;
    core::MemoryRoster roster;
    core::GroupingOutcome outcome;
    run_record::RunRecord record;
    std::string saved;
    std::filesystem::path file;        // `saved` as a file, for opening
    std::filesystem::path fileInFull;  // the same with a blank before it: not the saved form
};

// Where the saved records lie while the benchmark runs.
std::filesystem::path RecordFolder() {
    // A static initialised by its lambda: the folder is made on the first call, and later calls
    // return the same path, which main relies on to remove what Prepare wrote.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "record_bench.XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer,
        // and pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

#ifdef RECORD_BENCH_WITH_QT_HASH
// Can stand in for digest::Sha256 as a Sha256Function. The view spares a copy of the input; the
// result is the 32 raw bytes of the digest, not hex text.
std::string QtSha256(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return std::string(digest.constData(), static_cast<std::size_t>(digest.size()));
}
#endif
const run_record::Sha256Function kSha256 = digest::Sha256;

// Runs the grouping once and derives the rest from its outcome: record, text, files. A run without
// groups ends the program, since the case would have nothing to time.
Prepared Prepare(const RecordCase& c) {
    Prepared p{c, bench::RealisticRoster(c.subjects), {}, {}, {}, {}, {}};
    bench::GridTable table(3 * c.groups);
    std::optional<core::GroupingOutcome> outcome;
    // Starts from 0 as TimeRun does, whose attempts counter is read from this outcome and
    // describes the timed runs only while both start alike.
    core::RandomSource random(0);
    core::GroupingRun(c.tolerance, std::to_string(c.subjects), std::to_string(c.groups), p.roster, table, QuietSinks(),
                      random, core::RunOptions{core::BalanceRule::kNeighbouringGroups, &outcome});
    if (!outcome) {
        std::fprintf(stderr, "%s: the run did not end with groups\n", c.name.c_str());
        std::exit(1);
    }
    p.outcome = *outcome;
    p.record = run_record::MakeRecord(p.outcome, {"2026-12-22 08:00:00", "1.0", 1}, kSha256);
    p.saved = run_record::SaveRecord(p.record);
    p.file = RecordFolder() / (c.name + ".json");
    run_record::SaveRecordFile(p.file, p.record);
    p.fileInFull = RecordFolder() / (c.name + "-in-full.json");
    // JSON allows white space before the value, so the content is the same while the bytes no
    // longer equal the saved form.
    safe_files::WriteWholeFile(p.fileInFull.string(), " " + p.saved);
    return p;
}

// Repeats the run of Prepare. The table and the number texts are made once outside the loop, so
// making them is not timed.
void TimeRun(benchmark::State& state, const Prepared& p) {
    bench::GridTable table(3 * p.recordCase.groups);
    const std::string total = std::to_string(p.recordCase.subjects), groups = std::to_string(p.recordCase.groups);
    for (auto _ : state) {
        std::optional<core::GroupingOutcome> outcome;
        // Made afresh in each iteration: a source carried over would go on to other draws, and the
        // iterations would no longer time the same work.
        core::RandomSource random(0);
        core::GroupingRun(p.recordCase.tolerance, total, groups, p.roster, table, QuietSinks(), random,
                          core::RunOptions{core::BalanceRule::kNeighbouringGroups, &outcome});
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["attempts"] = p.outcome.parameters.attempts;
}

void TimeFigures(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(balance::ComputeFigures(p.outcome));
}

void TimeMakeRecord(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_record::MakeRecord(p.outcome, {"2026-12-22 08:00:00", "1.0", 1}, kSha256));
    }
}

#ifdef RECORD_BENCH_WITH_QT_HASH
// Also checks, within the timed loop, that Qt's content digest equals the one Prepare got from
// kSha256.
void TimeMakeRecordQt(benchmark::State& state, const Prepared& p) {
    const run_record::Sha256Function qtSha256 = QtSha256;
    for (auto _ : state) {
        const run_record::RunRecord record =
            run_record::MakeRecord(p.outcome, {"2026-12-22 08:00:00", "1.0", 1}, qtSha256);
        if (record.contentSha256 != p.record.contentSha256) {
            // Marks the run as an error, which the collector turns into a failing exit code; the
            // break is needed because SkipWithError does not leave the loop itself.
            state.SkipWithError("Qt's digest differs from the window's");
            break;
        }
        benchmark::DoNotOptimize(record);
    }
}
#endif

void TimeSave(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(run_record::SaveRecord(p.record));
    state.counters["bytes"] = static_cast<double>(p.saved.size());
}

void TimeParse(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(run_record::ParseRecord(p.saved, kSha256));
}

void TimeParseFloor(benchmark::State& state, const Prepared& p) {
    // Validation rejects malformed UTF-8, and the iterative parser keeps nesting off the call
    // stack. TimeOpenFloor must use the same flags for the two floors to be comparable.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    for (auto _ : state) {
        // Inside the loop, so that building and freeing the tree both count.
        rapidjson::Document document;
        document.Parse<kFlags>(p.saved.data(), p.saved.size());
        if (document.HasParseError()) {
            state.SkipWithError("the saved record does not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
        benchmark::DoNotOptimize(kSha256(p.saved));
    }
}

void TimeOpen(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(run_record::LoadRecordFile(p.file, kSha256));
}

// Differs from TimeOpen in the file alone, so the gap between them is the price of a text that is
// not in the saved form.
void TimeOpenInFull(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(run_record::LoadRecordFile(p.fileInFull, kSha256));
}

void TimeOpenFloor(benchmark::State& state, const Prepared& p) {
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    for (auto _ : state) {
        const std::string text = safe_files::ReadRegularFile(p.file.string(), p.saved.size() + 1);
        rapidjson::Document document;
        document.Parse<kFlags>(text.data(), text.size());
        if (document.HasParseError()) {
            state.SkipWithError("the saved record does not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
        benchmark::DoNotOptimize(kSha256(text));
    }
}

void TimeDigest(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(kSha256(p.saved));
    state.counters["bytes"] = static_cast<double>(p.saved.size());
}

#ifdef RECORD_BENCH_WITH_QT_HASH
void TimeDigestQt(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) benchmark::DoNotOptimize(QtSha256(p.saved));
}
#endif

// A record that does not verify stops the timing, with the verdict's own line as the error
// message.
void TimeVerify(benchmark::State& state, const Prepared& p) {
    for (auto _ : state) {
        const run_record::Verification v = run_record::VerifyRecord(p.record);
        if (!v.matches) {
            state.SkipWithError(v.line.c_str());
            break;
        }
        benchmark::DoNotOptimize(v);
    }
}

// Both tests on 1000 sums that pass, so that every pair is judged.
void TimeBalanceTest(benchmark::State& state, core::BalanceRule rule) {
    std::mt19937 gen(5u);
    std::vector<double> sums(1000);
    // The fixed seed gives both rules the same sums, on each run of the program too. gen() % 100
    // is 0 to 99, so they lie from 2200 to 2299, at most 99 apart.
    for (double& s : sums) s = 2200 + static_cast<double>(gen() % 100);
    for (auto _ : state) benchmark::DoNotOptimize(core::PassesTest(rule, sums, 1000, 0.05));
}

using bench::MedianCollector;

void PrintSummary(const MedianCollector& collector) {
    std::printf("\nMedians of this run (ms); verification against the run it records\n");
    std::printf("%-20s %10s %10s %10s %10s %10s %10s %10s %14s %12s\n", "case", "run", "figures", "record",
                "record(Qt)", "save", "parse", "verify", "verify/run", "figures<50");
    for (const RecordCase& c : Cases()) {
        // -1 stands for a median that was not measured, as no time is negative; the record(Qt)
        // column shows -1.000 when the Qt families are not built.
        auto find = [&](const char* family) {
            const auto it = collector.medians.find(std::string(family) + "/" + c.name);
            return it == collector.medians.end() ? -1.0 : it->second;
        };
        const double run = find("Run"), figures = find("Figures"), verify = find("Verify");
        // Verifying in 30 ms a run of 20 ms prints 1.50x; without a positive run median it prints
        // 0.00x. Figures are met from 0 up to, but not including, 50 ms, so an unmeasured -1 does
        // not pass.
        std::printf("%-20s %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %13.2fx %12s\n", c.name.c_str(), run,
                    figures, find("MakeRecord"), find("MakeRecordQt"), find("Save"), find("Parse"), verify,
                    run > 0 ? verify / run : 0.0, figures >= 0 && figures < 50 ? "met" : "MISSED");
    }
    std::printf("\nOpening a record against RapidJSON's parse and one digest of the same bytes (ms)\n");
    std::printf("%-20s %10s %10s %12s\n", "case", "parse", "floor", "parse/floor");
    for (const RecordCase& c : Cases()) {
        const auto parse = collector.medians.find("Parse/" + c.name);
        const auto floor = collector.medians.find("ParseFloor/" + c.name);
        // A ratio needs both medians, so the case is skipped when either is missing, as after a
        // filter on the command line.
        if (parse == collector.medians.end() || floor == collector.medians.end()) continue;
        std::printf("%-20s %10.3f %10.3f %11.2fx\n", c.name.c_str(), parse->second, floor->second,
                    floor->second > 0 ? parse->second / floor->second : 0.0);
    }
    std::printf(
        "\nOpening a record file against reading it, RapidJSON's parse and one digest (ms);\n"
        "in full: the same record laid out otherwise\n");
    std::printf("%-20s %10s %10s %12s %10s %14s\n", "case", "open", "floor", "open/floor", "in full", "in full/floor");
    for (const RecordCase& c : Cases()) {
        const auto open = collector.medians.find("Open/" + c.name);
        const auto floor = collector.medians.find("OpenFloor/" + c.name);
        if (open == collector.medians.end() || floor == collector.medians.end()) continue;
        const auto inFull = collector.medians.find("OpenInFull/" + c.name);
        const double full = inFull == collector.medians.end() ? -1.0 : inFull->second;
        std::printf("%-20s %10.3f %10.3f %11.2fx %10.3f %13.2fx\n", c.name.c_str(), open->second, floor->second,
                    floor->second > 0 ? open->second / floor->second : 0.0, full,
                    floor->second > 0 && full > 0 ? full / floor->second : 0.0);
    }
    std::printf("\nMaking a record against the SHA-256 of its text alone (ms)\n");
    std::printf("%-20s %10s %14s %14s\n", "case", "record", "libcrypto", "Qt");
    for (const RecordCase& c : Cases()) {
        auto find = [&](const char* family) {
            const auto it = collector.medians.find(std::string(family) + "/" + c.name);
            return it == collector.medians.end() ? -1.0 : it->second;
        };
        if (find("MakeRecord") < 0) continue;
        std::printf("%-20s %10.3f %14.3f %14.3f\n", c.name.c_str(), find("MakeRecord"), find("Digest"),
                    find("DigestQt"));
    }
    const double neighbours =
        collector.medians.count("BalanceTest/neighbouring") ? collector.medians.at("BalanceTest/neighbouring") : -1;
    const double everyPair =
        collector.medians.count("BalanceTest/every_pair") ? collector.medians.at("BalanceTest/every_pair") : -1;
    // The medians are in milliseconds, hence the factor: 0.012 prints as 12.000 us. The ratio
    // needs no scaling.
    std::printf("balance test on 1000 sums (us): neighbouring %.3f, every pair %.3f (%.2fx)\n", neighbours * 1e3,
                everyPair * 1e3, neighbours > 0 ? everyPair / neighbours : 0.0);
}

}  // namespace

// The order matters: the benchmarks hold references into prepared, and the Open families read
// files from the folder, so neither may go before RunSpecifiedBenchmarks returns.
int main(int argc, char** argv) {
    if (!bench::InitializeWithDefaults(argc, argv)) return 1;

    std::vector<Prepared> prepared;
    // Filled completely before registration: a later push_back could move the elements that the
    // registered lambdas refer to.
    for (const RecordCase& c : Cases()) prepared.push_back(Prepare(c));
    using Timer = void (*)(benchmark::State&, const Prepared&);
    const std::pair<const char*, Timer> families[] = {
        {"Run", TimeRun},
        {"Figures", TimeFigures},
        {"MakeRecord", TimeMakeRecord},
        {"Save", TimeSave},
        {"Parse", TimeParse},
        {"ParseFloor", TimeParseFloor},
        {"Open", TimeOpen},
        {"OpenFloor", TimeOpenFloor},
        {"OpenInFull", TimeOpenInFull},
        {"Digest", TimeDigest},
        {"Verify", TimeVerify},
#ifdef RECORD_BENCH_WITH_QT_HASH
        {"MakeRecordQt", TimeMakeRecordQt},
        {"DigestQt", TimeDigestQt},
#endif
    };
    for (const Prepared& p : prepared) {
        for (const auto& [family, timer] : families) {
            // timer = timer copies the function pointer, as C++17 does not let a lambda capture a
            // structured binding by name; p is an ordinary reference into prepared.
            benchmark::RegisterBenchmark((std::string(family) + "/" + p.recordCase.name).c_str(),
                                         [&p, timer = timer](benchmark::State& s) { timer(s, p); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("BalanceTest/neighbouring", [](benchmark::State& s) {
        TimeBalanceTest(s, core::BalanceRule::kNeighbouringGroups);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BalanceTest/every_pair", [](benchmark::State& s) {
        TimeBalanceTest(s, core::BalanceRule::kEveryPair);
    })->Unit(benchmark::kMicrosecond);

    // Medians are kept in milliseconds whatever unit a benchmark reports in: 12 us becomes 12 *
    // 1e-6 / 1e-3 = 0.012.
    MedianCollector collector(1e-3);
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintSummary(collector);
    benchmark::Shutdown();
    // Given an error code, remove_all reports a failure there instead of throwing, so a folder
    // that cannot be removed does not change the exit code.
    std::error_code ignored;
    std::filesystem::remove_all(RecordFolder(), ignored);
    return collector.failed ? 1 : 0;
}

// The costs of verifying the records users can bring: each case made by a
// real run (and forged where named), saved to a file, then read and verified
// as the window's verification does; prints the time of each phase, the
// peak memory of the process, and how long a cancel takes to stop the run.
//
//   build/default/bench/record_verify_bench                 (every case, one process each)
//   build/default/bench/record_verify_bench <case>          (one case)
//
// Cases:
//   longest-run   10,000 subjects in 2 groups, tolerance 0, claiming 100001
//                 attempts (forged, about 1 MB): the recomputation makes them all
//   long-ids      10,000 subjects with 3400-character IDs (genuine, about 69 MB)
//   long-ids-2000 the same claiming 2000 attempts at tolerance 0 (forged)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "run_record/record_file.h"
#include "run_record/verify_record.h"
#include "tests/support/made_records.h"
#include "tests/support/sha256_for_tests.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const run_record::Sha256Function kSha256 = testing_support::Sha256ForTests;

run_record::RunRecord CaseRecord(const std::string& name) {
    testing_support::MadeRecordShape shape;
    shape.subjects = 10000;
    shape.groups = 2;
    if (name != "longest-run") shape.idChars = 3400;
    auto record = testing_support::MadeRecord(shape, kSha256);
    if (name == "longest-run") return testing_support::LongestRunForgery(std::move(record), kSha256);
    if (name == "long-ids-2000") {
        record.parameters.toleranceText.assign(1, '0');  // not = "0": GCC 12 warns falsely about that (-Wrestrict)
        record.parameters.tolerance = 0;
        record.parameters.attempts = 2000;
        record.parameters.failures = 1999;
        testing_support::Reseal(record, kSha256);
    }
    return record;
}

int RunCase(const std::string& name) {
    std::string file = "record_verify_bench_";  // not "…" + text: GCC 12 warns falsely about that (-Wrestrict)
    file += std::to_string(getpid());
    file += ".json";
    const auto path = std::filesystem::temp_directory_path() / file;
    // Made and saved by another process, so that this one's peak is the reading's.
    const pid_t maker = fork();
    if (maker == 0) {
        run_record::SaveRecordFile(path, CaseRecord(name));
        _exit(0);
    }
    int status = 0;
    waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    const auto fileBytes = std::filesystem::file_size(path);
    const long peakBefore = PeakMegabytes();

    auto start = Clock::now();
    const auto read = run_record::LoadRecordFile(path, kSha256);
    const double readSeconds = SecondsSince(start);
    start = Clock::now();
    const auto verification = run_record::VerifyRecord(read);
    const double verifySeconds = SecondsSince(start);
    const long peakAfter = PeakMegabytes();

    // Cancelled 0.5 s into the recomputation, from another thread, as the
    // window's 取消 button does.
    std::atomic<bool> cancel{false};
    std::atomic<std::int32_t> made{0};
    Clock::time_point stopped;
    std::thread worker([&] {
        (void)run_record::VerifyRecord(read, {&made, nullptr, &cancel});
        stopped = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto cancelled = Clock::now();
    cancel.store(true);
    worker.join();
    // Negative when the verification had ended before the cancel.
    const double cancelMs = std::chrono::duration<double, std::milli>(stopped - cancelled).count();

    std::printf(
        "%-14s file %7.1f MB  read %6.2f s  verify %6.2f s (%d attempts)  cancel took %6.2f ms"
        "  peak memory %ld MB (%ld MB before reading)\n  verdict: %s\n",
        name.c_str(), static_cast<double>(fileBytes) / 1e6, readSeconds, verifySeconds, read.parameters.attempts,
        cancelMs, peakAfter, peakBefore, verification.line.c_str());
    std::filesystem::remove(path);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return RunCase(argv[1]);
    // One process a case, so that each peak is its own.
    for (const char* name : {"longest-run", "long-ids", "long-ids-2000"}) {
        const pid_t child = fork();
        if (child == 0) _exit(RunCase(name));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}

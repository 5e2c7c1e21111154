#pragma once

// What a verification of a record tells its caller while it runs and when it
// ends, whichever kind of record it checks (verify_record.h, verify_search.h).

#include <atomic>
#include <cstdint>
#include <string>

namespace run_record {

// What the verification tells its caller while it runs, from its own thread.
struct VerificationWatch {
    // Attempts recomputed so far, stored after every attempt (relaxed).
    std::atomic<std::int32_t>* attemptsMade = nullptr;
    // The record's attempts, stored before the recomputation starts.
    std::atomic<std::int32_t>* attemptsRecorded = nullptr;
    // Once set (from any thread), the recomputation stops after the attempt
    // under way and the verification ends as cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

// The line of a verification stopped before its verdict.
inline constexpr const char* kVerificationCancelled = "核对已取消，没有得出结论。";

struct Verification {
    bool matches = false;
    // One line for the user: "记录与重算结果一致" when the run re-derived from the
    // record gives the recorded groups, otherwise where it first differs.
    std::string line;
    bool cancelled = false;  // stopped through VerificationWatch::cancel: no verdict
};

}  // namespace run_record

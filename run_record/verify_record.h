#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "run_record/recorded_run.h"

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

// Runs the core's grouping run again on the record's roster, tolerance text,
// total text, group-count text and rule, from a random source at the record's
// starting seed, and compares what it gives with the record: that it ends
// with groups, the attempts, each member of each group in order, the seed at
// the end. Costs one run like the one recorded, plus a pass over its groups:
// the recomputation stops as soon as it has made more attempts than recorded.
Verification VerifyRecord(const RunRecord& record);
Verification VerifyRecord(const RunRecord& record, const VerificationWatch& watch);

}  // namespace run_record

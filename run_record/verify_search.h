#pragma once

// Verification of a best-of-N search's record (format version 4).

#include "run_record/recorded_run.h"
#include "run_record/verification.h"

namespace run_record {

struct SearchVerifying {
    // false: the chosen attempt alone is dealt again from its recorded seed
    // (one attempt's dealing: it cannot tell whether that attempt was the
    // best); true: the whole search is made again from the starting seed.
    bool wholeSearch = false;
    unsigned threads = 0;  // the whole search's threads; 0: every core
};

// Fast: deals the chosen attempt from "bestSeed" and compares its groups,
// member by member, and its score with the record's.
// Whole: makes the N attempts again from "seedAtStart" on `threads` threads
// (the same result on any number) and compares the earliest best attempt
// found, its seed and score, its groups, the attempts within the tolerance,
// the score histogram and the seed after the N attempts with the record's: no
// earlier or better attempt exists when it agrees. Its progress goes to
// watch.attemptsMade (attempts scored so far, from the calling thread at
// most every core::kProgressIntervalMs), N to watch.attemptsRecorded, and
// watch.cancel stops it within a few hundred attempts per thread.
// A record that is not a search's differs: VerifyRecord verifies it.
Verification VerifySearchRecord(const RunRecord& record, const SearchVerifying& how, const VerificationWatch& watch);

}  // namespace run_record

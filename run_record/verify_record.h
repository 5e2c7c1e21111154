#pragma once

#include "run_record/recorded_run.h"
#include "run_record/verification.h"

namespace run_record {

// Runs the core's grouping run again on the record's roster, tolerance text,
// total text, group-count text and rule, from a random source at the record's
// starting seed, and compares what it gives with the record: that it ends
// with groups, the attempts, each member of each group in order, the seed at
// the end. Costs one run like the one recorded, plus a pass over its groups:
// the recomputation stops as soon as it has made more attempts than recorded.
// A best-of-N search's record gets the fast check of VerifySearchRecord
// (verify_search.h): its chosen attempt dealt again.
Verification VerifyRecord(const RunRecord& record);
Verification VerifyRecord(const RunRecord& record, const VerificationWatch& watch);

}  // namespace run_record

#pragma once

#include <string>

#include "run_record/run_record.h"

namespace run_record {

struct Verification {
    bool matches = false;
    // One line for the user: "记录与重算结果一致" when the run re-derived from the
    // record gives the recorded groups, otherwise where it first differs.
    std::string line;
};

// Runs the core's grouping run again on the record's roster, tolerance text,
// total text, group-count text and rule, from a random source at the record's
// starting seed, and compares what it gives with the record: that it ends
// with groups, the attempts, each member of each group in order, the seed at
// the end. Costs one run like the one recorded, plus a pass over its groups:
// the recomputation stops as soon as it has made more attempts than recorded.
Verification VerifyRecord(const RunRecord& record);

}  // namespace run_record

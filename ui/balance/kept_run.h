#pragma once

#include "core/run_outcome.h"
#include "run_record/run_record.h"

// The latest run that ended with groups: what the run left and the record
// made of it, figures included.
struct KeptRun {
    core::GroupingOutcome outcome;
    run_record::RunRecord record;
};

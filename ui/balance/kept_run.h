#pragma once

#include <QString>
#include <vector>

#include "core/run_outcome.h"
#include "run_record/run_record.h"

// The latest run that ended with groups: what the run left and the record
// made of it, figures included.
struct KeptRun {
    core::GroupingOutcome outcome;
    run_record::RunRecord record;
    // The names the figures view gives the groups 1, 2, … (a blinded run's
    // codes, its groups then in code order): empty for 1组, 2组, ….
    std::vector<QString> groupNames;
};

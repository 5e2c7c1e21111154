#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/best_of_search.h"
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
    // When the groups are the best of a search's N attempts: what the attempts came to.
    std::optional<core::SearchSummary> search;
};

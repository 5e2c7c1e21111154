#pragma once

#include <optional>
#include <string>

#include "cli/group_command.h"
#include "core/best_of_search.h"
#include "core/result_table.h"
#include "core/roster.h"
#include "core/run_sinks.h"

namespace grouping_cli {

// The run of `group --best-of N`: core::BestOfSearch with the boxes' texts,
// on request.threads threads, every pair of groups compared, with the
// design when there is one (its strata, measures and seed). `searched` is
// left with the result when the chosen attempt is within the tolerance.
// Throws core::RunError as the search does.
void SearchGroups(const GroupRequest& request, const core::Design* design, const std::string& totalText,
                  const core::Roster& roster, core::ResultTable& table, const core::RunSinks& sinks,
                  core::RandomSource& random, std::optional<core::BestOfResult>& searched);

}  // namespace grouping_cli

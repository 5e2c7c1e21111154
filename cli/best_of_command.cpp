/*
 * Turns a group request into the options of core::BestOfSearch and runs it, handing the texts on
 * unparsed.
 */
#include "cli/best_of_command.h"

namespace grouping_cli {

void SearchGroups(const GroupRequest& request, const core::Design* design, const std::string& totalText,
                  const core::Roster& roster, core::ResultTable& table, const core::RunSinks& sinks,
                  core::RandomSource& random, std::optional<core::BestOfResult>& searched) {
    core::BestOfOptions options;
    options.attemptsText = request.bestOf.value_or("");
    options.weights = request.design.decimalWeights ? core::WeightReading::kDecimal : core::WeightReading::kWholeNumber;
    options.design = design;
    options.control.threads = request.threads;
    // The search gets the address of the caller's optional, so a result stored there reaches the
    // caller without a return value.
    options.result = &searched;
    core::BestOfSearch(request.toleranceText, totalText, request.groupCountText, roster, table, sinks, random, options);
}

}  // namespace grouping_cli

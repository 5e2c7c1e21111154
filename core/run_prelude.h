#pragma once

// The start the grouping run and the best-of search make alike, before the
// roster is read: the typed inputs read in the run's order, the group count
// and the total checked, and the result table's columns set.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/result_table.h"
#include "core/run_parameters.h"
#include "core/run_sinks.h"

namespace core {

struct RunPrelude {
    bool designed = false;  // a design that is not plain
    double tolerance = 0;
    std::vector<double> measureTolerances;                // the design's measures', read right after the tolerance
    WeightReading weights = WeightReading::kWholeNumber;  // decimal when the options or the design ask for it
    std::int32_t total = 0;
    std::int32_t groupCount = 0;  // at least 1, and the total a multiple of it
};

// Reads the tolerance, the design's measures' tolerances, the total and the
// group count. A group count below 0 or too large for its sums raises
// kRangeCheckError; a count of 0 or a total that is no multiple of it sends
// its message and gives nothing. Otherwise the table's columns are set (before
// the roster is checked, so that they hold even when a cell is empty).
std::optional<RunPrelude> StartRun(const std::string& toleranceText, const std::string& totalText,
                                   const std::string& groupCountText, const Design* design, WeightReading weights,
                                   ResultTable& table, const RunSinks& sinks);

}  // namespace core

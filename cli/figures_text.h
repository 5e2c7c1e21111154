#pragma once

#include <string>

#include "run_record/run_record.h"

namespace grouping_cli {

// The run's figures as tab-separated tables under their titles, as the
// record shows them: per group the members and the sums, means, SDs and
// extremes of the weights as typed and as the test counted them; the
// neighbouring groups' deviations; the largest difference between any two
// groups; a designed run's columns, strata counts and measures' figures;
// and, where there are any, the weights not read whole, not numbers, and
// repeated IDs. CR LF line ends, an empty line between tables.
std::string FiguresText(const run_record::RunRecord& record);

}  // namespace grouping_cli

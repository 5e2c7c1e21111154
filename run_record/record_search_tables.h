#pragma once

// The search's sections of a best-of-N search's record, as captions and
// tables in the shape of record_tables.h, for the printed record, the
// workbook's record sheet and the command line's figures. A record of a
// single run has none of them.

#include <optional>
#include <vector>

#include "balance/search_standing.h"
#include "run_record/record_table_types.h"
#include "run_record/recorded_run.h"

namespace run_record {

// Where the record's chosen attempt stands among its N (nothing for a single run's record).
std::optional<balance::SearchStanding> SearchStandingOf(const RunRecord& record);

// The chosen attempt, its starting seed and score, the attempts within the
// tolerance; empty without a search.
std::vector<CaptionedValue> SearchHeader(const RunRecord& record);

// Where the chosen score stands among all N: its rank and bin, the 1 %
// quantile and the median, each with the bounds of its bin. Empty without a
// search.
std::vector<RecordTable> SearchTables(const RunRecord& record);

}  // namespace run_record

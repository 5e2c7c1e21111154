#pragma once

#include <string>
#include <utility>
#include <vector>

#include "run_record/run_record.h"

// The run record as caption / value pairs, one a line of the printed record
// (split at its first full-width colon; a line without one is all caption),
// blank lines left out: what a spreadsheet's run-record sheet shows.
std::vector<std::pair<std::string, std::string>> RecordSheetLines(const run_record::RunRecord& record);

#pragma once

#include "roster_io/sheet.h"
#include "run_record/run_record.h"

namespace run_record {

// The run record as the workbook's record sheet shows it, one value a cell:
// the heading items as caption / value rows, then the groups, the figures,
// the neighbouring deviations, the weights not read whole as a number, the
// repeated IDs and the roster, each as a table under its title with a row of
// column captions. IDs and weights are the texts as typed (numbers where they
// read as plain decimals, as in the other sheets); figures are numbers.
roster_io::Sheet RecordSheet(const RunRecord& record);

}  // namespace run_record

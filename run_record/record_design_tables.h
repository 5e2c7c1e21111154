#pragma once

// The design's sections of a designed run's record, as captions and tables
// in the shape of record_tables.h, so that the printed record and the
// workbook show them as they show the rest. A record of a run without a
// design has none of them.

#include <vector>

#include "run_record/record_table_types.h"
#include "run_record/recorded_run.h"

namespace run_record {

// The seed's source and whether every stratum's sums were tested too; empty
// without a design.
std::vector<CaptionedValue> DesignHeader(const RunRecord& record);

// In order: the design's columns; each group's count of every stratum (when
// there are strata); each measure's figures per group; the largest
// standardised mean difference and the largest difference of the weight and
// of each measure. Empty without a design.
std::vector<RecordTable> DesignTables(const RunRecord& record);

}  // namespace run_record

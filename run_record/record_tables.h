#pragma once

// The record laid out as captions and tables, shared by the printed record and
// the workbook's record sheet, so that both show the same items under the same
// captions. Texts are kept as they are (typed texts, and texts read from a
// record file, exactly as typed): the printed record shows every text through
// PrintableText.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "run_record/record_table_types.h"
#include "run_record/recorded_run.h"

namespace run_record {

// The heading of the whole record.
inline constexpr const char* kRecordTitle = "分组运行记录";  // grouping run record

// Date, version, run, seed, tolerance, total, group count, test, the weights
// the test counted, attempts, failures and the roster's digest, one value each;
// then, for a run made with a design, DesignHeader (record_design_tables.h);
// then, for a best-of-N search, SearchHeader (record_search_tables.h).
std::vector<CaptionedValue> RecordHeader(const RunRecord& record);

// One row a member: group, place in the group, ID, weight as typed, roster row.
RecordTable GroupMembersTable(const RunRecord& record);

// One row a group: members, then sum, mean, SD, minimum and maximum of the
// weights as typed and of what the balance test counted, each set under a
// column-group caption saying which it is.
RecordTable FiguresTable(const RunRecord& record);

// One row a neighbouring pair: the deviation the test compared and whether it
// exceeds the tolerance.
RecordTable NeighboursTable(const RunRecord& record);

// The sentence on the largest difference between any two groups (empty with
// fewer than two groups).
std::string LargestDifferenceText(const RunRecord& record);

// The weights not read whole as a number: roster row, ID, text, value counted.
RecordTable PartlyReadTable(const RunRecord& record);

// How the printed record sums the partly read weights up before the roster:
// their count and the first `shown`, e.g. "共3个体重未完整读成数字：第2行“25kg”按25计，……";
// empty when there are none.
std::string PartlyReadSummary(const RunRecord& record, std::size_t shown);

// Counted weights that are not numbers as typed ("25kg", "1e400"), left out of
// the figures of the weights as typed: row, ID, text, why.
RecordTable NotNumbersTable(const RunRecord& record);

// Rows whose ID an earlier row bears: row, ID, the row counted instead.
RecordTable RepeatedIdsTable(const RunRecord& record);

// The roster as the run read it: row, ID, weight, and the design's columns
// under their captions.
RecordTable RosterTable(const RunRecord& record);

}  // namespace run_record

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

#include "run_record/run_record.h"

namespace run_record {

enum class CellKind : std::uint8_t {
    kText,    // a caption or a word: always text
    kNumber,  // a figure the program worked out, written in decimal
    kTyped,   // a text as the user typed it: a number in a spreadsheet when it reads as one
};

struct RecordCell {
    std::string text;
    CellKind kind = CellKind::kText;
};

struct CaptionedValue {
    std::string caption;
    RecordCell value;
};

// A caption over several neighbouring columns, in a heading row above the
// columns' own captions.
struct ColumnGroup {
    std::string caption;  // empty: the columns under it have no group
    std::size_t columns = 1;
};

struct RecordTable {
    std::string title;
    std::vector<ColumnGroup> headingGroups;  // none: a single heading row
    std::vector<std::string> heading;        // one caption a column
    std::vector<std::vector<RecordCell>> rows;
};

// The heading of the whole record.
inline constexpr const char* kRecordTitle = "分组运行记录";  // grouping run record

// Date, version, run, seed, tolerance, total, group count, test, the weights
// the test counted, attempts, failures and the roster's digest, one value each;
// then, for a run made with a design, DesignHeader.
std::vector<CaptionedValue> RecordHeader(const RunRecord& record);

// The seed's source and whether every stratum's sums were tested too; empty
// without a design.
std::vector<CaptionedValue> DesignHeader(const RunRecord& record);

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

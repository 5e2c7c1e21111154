#pragma once

// The shapes of the record laid out as captions and tables (record_tables.h,
// record_design_tables.h): cells, captioned values and tables.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace run_record

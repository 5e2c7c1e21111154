#pragma once

// A block of text read into rows of fields, and how it is to be read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "limits/limits.h"
#include "roster_io/text_table.h"

namespace roster_io {

enum class Separator {
    kNone,  // one column: no separator outside quotes on any line
    kTab,   // as spreadsheets put cells on the clipboard
    kComma,
    kSemicolon,  // as spreadsheets with a decimal comma save CSV
};

struct ReadOptions {
    // More data rows (the heading not counted) are an error, never cut.
    std::size_t maxRows = limits::kMaxRows;
    // Fields beyond this many in a line are read and dropped (the roster
    // passes 2). 0 keeps every field, up to limits::kMaxColumns; more is an error.
    std::size_t keptColumns = 0;
};

struct Block {
    // Every line of the input, the heading included, as fields. A line with
    // no separator is one field; an empty line is one empty field.
    TextTable rows;
    Separator separator = Separator::kNone;
    // rows[0] looks like a column heading (ID / weight and similar, or a
    // first line without digits over lines with them): the caller skips it.
    // Judged on the lines' first two fields, also when fewer are kept.
    bool hasHeading = false;
    // The input line on which each row begins (1-based), for messages.
    std::vector<std::int64_t> firstLines;

    // The longest row's field count (0 for no rows).
    std::size_t Width() const;
    // Rows without the heading.
    std::size_t DataRowCount() const { return rows.size() - (hasHeading ? 1 : 0); }
};

}  // namespace roster_io

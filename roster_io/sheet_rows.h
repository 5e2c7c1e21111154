#pragma once

// Turns a worksheet's cells, given by their places, into a Block as the CSV
// file a spreadsheet saves of the sheet would read: empty rows between rows
// with content are empty lines (one empty field), empty cells before a cell
// with content are empty fields, and nothing after the last content of a row
// or the sheet is kept. Rows and columns are the sheet's (1-based); they are
// the lines and columns of every message. Repeats are written out only as far
// as the limits let them go, so a huge repeat count costs no more than the
// rows and columns the block may hold.

#include <cstdint>
#include <string>
#include <vector>

#include "roster_io/block_builder.h"

namespace roster_io::detail {

// The highest row and column a sheet may address (those of XLSX).
inline constexpr std::int64_t kMaxSheetRows = 1048576;
inline constexpr std::int64_t kMaxSheetColumns = 16384;

class SheetRows {
public:
    SheetRows(const ReadOptions& options, Block& block);

    // True once enough rows are there to report too many: the reader stops.
    bool Full() const { return builder_.Full(); }

    // A row begins; rows come in increasing order (callers check).
    void BeginRow(std::int64_t row);
    // A cell with content (never empty), repeated over `repeat` columns from
    // `column`, which lies beyond the row's cells so far. Throws ReadError
    // kTooManyColumns beyond kMaxSheetColumns and what the builder throws.
    void Cell(std::int64_t column, std::string&& text, std::int64_t repeat = 1);
    // Every cell from this column on is taken as a cell without content.
    // The row ends and is repeated over `repeat` rows in all.
    void EndRow(std::int64_t repeat = 1);

    // Decides the heading; throws kTooManyRows when more rows were given.
    void Finish();

private:
    void FlushEmptyRowsBefore(std::int64_t row);
    void AddField(std::string text);

    BlockBuilder builder_;
    std::int64_t row_ = 0;         // the row being read
    std::int64_t nextRow_ = 1;     // the first row not yet in the block
    std::int64_t nextColumn_ = 1;  // the first column of the row not yet in it
    std::int64_t columnsGiven_;    // columns beyond are neither kept nor looked at
    bool rowHasContent_ = false;
    // The fields given for this row, to write out its repeats (only while
    // the builder still keeps them; columns beyond are dropped anyway).
    std::vector<std::string> rowFields_;
};

}  // namespace roster_io::detail

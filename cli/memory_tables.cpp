/*
 * Holds a run's result grid in memory. The constructor fixes the number of rows and writes their
 * labels, the run fills cells through SetCell, and Cell, Shown and Others read them back. Rows are
 * ragged: each grows only as far as its last written column. The column count limits what Shown
 * returns, not what is stored.
 */
#include "cli/memory_tables.h"

#include <algorithm>

#include "core/number_text.h"
#include "roster_io/csv_writers.h"

namespace grouping_cli {

ResultGrid::ResultGrid(std::int32_t groupCount) : groupCount_(groupCount) {
    if (groupCount < 1) {
        rows_.resize(1);
        return;
    }
    rows_.resize(static_cast<std::size_t>(groupCount) * 3);
    for (std::int32_t group = 1; group <= groupCount; ++group) {
        // Each group's block starts at a multiple of 3: group 2 owns rows 3 (label), 4 (IDs) and 5
        // (weights).
        const std::size_t label = static_cast<std::size_t>(group - 1) * 3;
        rows_[label] = {core::FormatInteger(group) + "组:"};
        rows_[label + 1] = {roster_io::kIdHeading};
        rows_[label + 2] = {roster_io::kWeightHeading};
    }
}

void ResultGrid::SetMemberOthers(std::vector<std::vector<std::string>> othersByPlacement) {
    othersByPlacement_ = std::move(othersByPlacement);
}

// Reverses the drawing order into an index: with 3 groups, column 2 of group 1 is (2 - 1) * 3 + 0
// = 3, the fourth member drawn. Column 0 holds the labels and has no member.
std::vector<std::string> ResultGrid::Others(std::int32_t col, std::int32_t group) const {
    if (groupCount_ < 1 || col < 1 || group < 1) return {};
    const std::size_t placement =
        static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(groupCount_) + static_cast<std::size_t>(group - 1);
    return placement < othersByPlacement_.size() ? othersByPlacement_[placement] : std::vector<std::string>();
}

void ResultGrid::SetColCount(std::int32_t count) { colCount_ = std::max(count, 1); }

void ResultGrid::SetCell(std::int32_t col, std::int32_t row, const std::string& text) {
    if (row < 0 || col < 0 || row >= RowCount()) return;  // the run writes only the groups' rows
    roster_io::Row& cells = rows_[static_cast<std::size_t>(row)];
    // Columns skipped on the way to `col` become empty texts.
    if (cells.size() <= static_cast<std::size_t>(col)) cells.resize(static_cast<std::size_t>(col) + 1);
    cells[static_cast<std::size_t>(col)] = text;
}

std::string ResultGrid::Cell(std::int32_t col, std::int32_t row) const {
    if (row < 0 || col < 0 || row >= RowCount()) return {};
    const roster_io::Row& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)] : std::string();
}

roster_io::TextTable ResultGrid::Shown() const {
    roster_io::TextTable table(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        table[row].reserve(static_cast<std::size_t>(colCount_));
        // Cell returns an empty text past a row's end, so all rows come out equally wide.
        for (std::int32_t col = 0; col < colCount_; ++col)
            table[row].push_back(Cell(col, static_cast<std::int32_t>(row)));
    }
    return table;
}

}  // namespace grouping_cli

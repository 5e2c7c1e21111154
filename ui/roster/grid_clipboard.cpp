/*
 * Turns grid contents into text tables or long-form rows and puts them on the clipboard as
 * tab-separated text and HTML together. For a plain copy, CopyRange picks the rectangle, GridCells
 * reads it and PutTableOnClipboard writes it out. For the long form, small adapters let roster_io
 * read the result grid cell by cell, the roster adds its further columns by ID, and NamedByGrid
 * then replaces group numbers where the grid has names. Nothing here changes a grid.
 */
#include "ui/roster/grid_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <unordered_map>

#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/result_long_form.h"
#include "ui/blinding/coded_result_grid.h"
#include "ui/platform/text_conversion.h"

// Both ends of the range are included, so rows 1 to 3 give 3 rows. Bottom may be at most one less
// than Top, and Right one less than Left, which gives an empty table or empty rows; anything lower
// would turn into a huge count in the cast.
roster_io::TextTable GridCells(const TStringGrid& grid, const TGridRect& range) {
    roster_io::TextTable table;
    table.reserve(static_cast<std::size_t>(range.Bottom - range.Top + 1));
    for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
        roster_io::Row& cells = table.emplace_back();
        cells.reserve(static_cast<std::size_t>(range.Right - range.Left + 1));
        for (std::int32_t col = range.Left; col <= range.Right; ++col) cells.push_back(grid.Cells(col, row));
    }
    return table;
}

// The last index is the count less one: 5 columns and 20 rows give {0, 0, 4, 19}.
TGridRect WholeGrid(const TStringGrid& grid) { return {0, 0, grid.ColCount() - 1, grid.RowCount() - 1}; }

TGridRect CopyRange(const TStringGrid& grid) {
    const TGridRect marked = grid.Selection();
    if (marked.IsSingleCell() || marked == grid.AllCells()) return WholeGrid(grid);
    return marked;
}

namespace {

// Reads through to the grid on every call and keeps no copy, so the grid must outlive the adapter.
class GridResultCells : public roster_io::ResultCells {
public:
    explicit GridResultCells(const TStringGrid& grid) : grid_(grid) {}
    std::int32_t RowCount() const override { return grid_.RowCount(); }
    std::int32_t ColCount() const override { return grid_.ColCount(); }
    std::string Cell(std::int32_t col, std::int32_t row) const override { return grid_.Cells(col, row); }

private:
    const TStringGrid& grid_;
};

// The result grid with each member's further columns from the roster.
class GridResultWithRoster : public GridResultCells {
public:
    GridResultWithRoster(const TStringGrid& result, const TStringGrid& roster)
        : GridResultCells(result), result_(result), roster_(roster) {
        // Goes from the bottom up so that a higher row overwrites a lower one: with the same ID in
        // rows 2 and 5, row 5 is stored first and row 2 remains. Fixed rows are left out, so a
        // heading is never taken for an ID.
        for (std::int32_t row = roster.RowCount() - 1; row >= roster.FixedRows(); --row)
            rowOfId_[roster.Cells(0, row)] = row;
    }
    std::vector<std::string> Others(std::int32_t col, std::int32_t group) const override {
        // Columns 0 and 1 are not counted: 5 columns give 3 texts. The max keeps a roster of fewer
        // than 2 columns from giving a negative size.
        std::vector<std::string> others(static_cast<std::size_t>(std::max(0, roster_.ColCount() - 2)));
        // Groups count from 1 and take three rows below row 0, with the ID in the first: group 1
        // reads row 1, group 2 row 4, group 3 row 7.
        const auto found = rowOfId_.find(result_.Cells(col, 3 * (group - 1) + 1));
        // An unknown ID still returns the full number of empty texts, so the columns stay aligned.
        if (found == rowOfId_.end()) return others;
        for (std::size_t i = 0; i < others.size(); ++i)
            others[i] = roster_.Cells(static_cast<std::int32_t>(2 + i), found->second);
        return others;
    }

private:
    const TStringGrid& result_;
    const TStringGrid& roster_;
    std::unordered_map<std::string, std::int32_t> rowOfId_;  // the first row bearing each ID
};

}  // namespace

namespace {

// A blinded grid names its groups by their codes, in the long form too.
std::vector<roster_io::LongFormRow> NamedByGrid(std::vector<roster_io::LongFormRow> rows, const TStringGrid& result) {
    const std::vector<std::string> names = ResultGroupNames(result);
    if (names.empty()) return rows;
    for (roster_io::LongFormRow& row : rows) {
        // The group must still be a decimal number here, as stoul throws on other text; so this
        // runs once, on fresh rows. Group "2" takes names[1], and a number beyond the list stays
        // as it is.
        const std::size_t place = std::stoul(row.group);
        if (place >= 1 && place <= names.size()) row.group = names[place - 1];
    }
    return rows;
}

}  // namespace

std::vector<roster_io::LongFormRow> ResultLongForm(const TStringGrid& result) {
    return NamedByGrid(roster_io::ResultLongForm(GridResultCells(result)), result);
}

std::vector<roster_io::LongFormRow> ResultLongForm(const TStringGrid& result, const TStringGrid& roster) {
    // Without further columns there is nothing to look up, so the index of IDs is not built.
    if (roster.ColCount() <= 2) return ResultLongForm(result);
    return NamedByGrid(roster_io::ResultLongForm(GridResultWithRoster(result, roster)), result);
}

std::vector<std::string> FurtherColumnHeadings(const TStringGrid& roster) {
    std::vector<std::string> headings;
    for (std::int32_t col = 2; col < roster.ColCount(); ++col) headings.push_back(roster.Cells(col, 0));
    return headings;
}

namespace {

// Both formats go into one QMimeData because a second setMimeData would replace the first; the
// pasting program picks the one it prefers.
void PutOnClipboard(const std::string& tsv, const std::string& html) {
    auto* data = new QMimeData;
    // Qt's own conversion drops a leading U+FEFF: an ID that begins with one
    // would lose it on the clipboard.
    data->setText(QStringFromText(tsv));
    data->setHtml(QStringFromText(html));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

void PutTableOnClipboard(const roster_io::TextTable& table) {
    PutOnClipboard(roster_io::WriteTsv(table), roster_io::WriteHtmlTable(table));
}

void PutLongFormOnClipboard(const std::vector<roster_io::LongFormRow>& rows,
                            const std::vector<std::string>& otherHeadings) {
    PutOnClipboard(roster_io::WriteLongFormTsv(rows, otherHeadings), roster_io::WriteLongFormHtml(rows, otherHeadings));
}

/*
 * Refits the roster grid when the design changes. It works out which old column supplies each
 * design column's cells, gathers the cells that differ into one change for the undo history, then
 * sets the column count, headings and widths and resizes the left pane. The grid's first two
 * columns are not the design's, so design column j sits at grid column 2 + j.
 */
#include "ui/design/design_roster_columns.h"

#include <algorithm>
#include <optional>

#include "core/number_text.h"
#include "ui/Unit1.h"
#include "ui/roster/roster_history.h"

namespace {

constexpr int kDesignedPaneWidth = 161;  // the window's own left pane
constexpr int kDesignColumnWidth = 64;
constexpr int kWidestPane = 344;  // half the designed client area: the result pane keeps the other half

// Which column of `before` gives its cells to column `j` of `after`.
std::optional<std::size_t> SourceColumn(const core::Design& before, const core::Design& after, std::size_t j) {
    // Captions are compared without surrounding blanks and the first match wins: with before A, B
    // and after B, A, column 0 takes its cells from column 1.
    const std::string caption = core::TrimBlanks(after.columns[j].caption);
    for (std::size_t i = 0; i < before.columns.size(); ++i) {
        if (core::TrimBlanks(before.columns[i].caption) == caption) return i;
    }
    // Renamed in place: the old caption at this place is not kept by any column.
    if (j >= before.columns.size()) return std::nullopt;
    // With before A, B and after A, C, no column keeps B, so C at place 1 takes its cells. With
    // after X, A, B, A is still present, so X starts empty.
    const std::string old = core::TrimBlanks(before.columns[j].caption);
    for (const core::DesignColumn& column : after.columns) {
        if (core::TrimBlanks(column.caption) == old) return std::nullopt;
    }
    return j;
}

}  // namespace

int RosterPaneWidth(std::size_t extraColumns) {
    if (extraColumns == 0) return kDesignedPaneWidth;
    const int wanted = kDesignedPaneWidth + static_cast<int>(extraColumns) * kDesignColumnWidth;
    // Two extra columns give 161 + 128 = 289; three would give 353 and are held at 344.
    return std::min(wanted, kWidestPane);
}

void ShowDesignColumns(TForm1& form, RosterHistory& history, const core::Design& before, const core::Design& after) {
    TStringGrid& roster = *form.StringGrid1;
    const std::size_t widest = std::max(before.columns.size(), after.columns.size());
    RosterChange change;
    for (std::size_t j = 0; j < widest; ++j) {
        const std::optional<std::size_t> source =
            j < after.columns.size() ? SourceColumn(before, after, j) : std::nullopt;
        const auto col = static_cast<std::int32_t>(2 + j);
        for (std::int32_t row = 1; row < roster.RowCount(); ++row) {
            std::string was = roster.Cells(col, row);
            // The new text is only collected here, not written, so columns that trade places both
            // read their old cells.
            std::string becomes = source ? roster.Cells(static_cast<std::int32_t>(2 + *source), row) : std::string();
            if (was != becomes) change.cells.push_back({col, row, std::move(was), std::move(becomes)});
        }
    }
    history.CommitTyping();
    roster.SetColCount(static_cast<std::int32_t>(2 + after.columns.size()));
    if (!change.cells.empty()) history.Apply(QStringLiteral("分组设计"), std::move(change));
    for (std::size_t j = 0; j < after.columns.size(); ++j) {
        const auto col = static_cast<std::int32_t>(2 + j);
        roster.SetCells(col, 0, after.columns[j].caption);
        roster.SetColWidth(col, kDesignColumnWidth);
    }
    // A dropped column's heading goes with it.
    for (std::size_t j = after.columns.size(); j < before.columns.size(); ++j) {
        roster.SetCells(static_cast<std::int32_t>(2 + j), 0, "");
    }
    const int paneWidth = RosterPaneWidth(after.columns.size());
    if (form.Panel2->width() != paneWidth) {
        form.Panel2->resize(paneWidth, form.Panel2->height());
        form.Realign();
    }
}

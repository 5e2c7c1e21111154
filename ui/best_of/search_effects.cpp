/*
 * Lets a search run apart from the widgets: CopiedRoster holds the input as plain strings, and
 * SearchEffects queues the output. Table writes and the sinks' calls append to one list without a
 * lock, so DoOn must wait until the search has ended.
 */
#include "ui/best_of/search_effects.h"

#include <algorithm>

#include "ui/platform/message_boxes.h"
#include "ui/platform/string_grid.h"

CopiedRoster::CopiedRoster(const TStringGrid& grid) {
    // The ID and weight columns always, and every further column the grid shows (a design's).
    const std::int32_t columns = std::max(grid.ColCount(), 2);
    // A negative count is raised to 0 first; cast to size_t it would ask for an enormous vector.
    rows_.resize(static_cast<std::size_t>(std::max(grid.RowCount(), 0)));
    for (std::int32_t row = 0; row < grid.RowCount(); ++row) {
        std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
        cells.reserve(static_cast<std::size_t>(columns));
        for (std::int32_t col = 0; col < columns; ++col) cells.push_back(grid.Cells(col, row));
    }
}

std::string CopiedRoster::Cell(std::int32_t col, std::int32_t row) const {
    // Negative indexes are rejected before the casts, which would wrap them to huge values. A cell
    // outside the copy reads as empty.
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
    const std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)] : std::string();
}

core::RunSinks SearchEffects::Sinks() {
    core::RunSinks sinks;
    // The sinks hold a pointer to this object, so it must outlive them and stay in place.
    sinks.message = [this](const std::string& text) { effects_.emplace_back(Message{text}); };
    sinks.selectRosterRow = [this](std::int32_t row) { effects_.emplace_back(SelectRow{row}); };
    sinks.progress = [](const std::string&) {};  // the search's progress goes to its dialog
    return sinks;
}

void SearchEffects::DoOn(TStringGrid& roster, TStringGrid& result) const {
    // Replaying in recorded order means that cells written before a message are already in the
    // grid when its box opens. The list is not emptied, so a second call would repeat everything.
    for (const auto& effect : effects_) {
        if (const auto* columns = std::get_if<ColCount>(&effect)) {
            result.SetColCount(columns->count);
        } else if (const auto* cell = std::get_if<Cell>(&effect)) {
            result.SetCells(cell->col, cell->row, cell->text);
        } else if (const auto* message = std::get_if<Message>(&effect)) {
            ShowMessage(message->text);
        } else if (const auto* select = std::get_if<SelectRow>(&effect)) {
            roster.SetRow(select->row);
        }
    }
}

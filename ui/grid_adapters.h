#pragma once

#include <cstdint>
#include <string>

#include "core/grouping_run.h"
#include "ui/platform/string_grid.h"

// The roster grid as the run reads it: its row count and the texts of its cells.
class GridRoster : public core::Roster {
public:
    explicit GridRoster(const TStringGrid& grid) : grid_(grid) {}
    std::int32_t RowCount() const override { return grid_.RowCount(); }
    std::string Cell(std::int32_t col, std::int32_t row) const override { return grid_.Cells(col, row); }

private:
    const TStringGrid& grid_;
};

// The result grid as the run writes it. The view hears of the cells written
// as one block: when the table goes, or when TellCellsWritten is called
// (before a message box, which lets the window repaint).
class GridResultTable : public core::ResultTable {
public:
    explicit GridResultTable(TStringGrid& grid) : grid_(grid) { grid_.HoldCellNotices(); }
    ~GridResultTable() override { grid_.ReleaseCellNotices(); }
    GridResultTable(const GridResultTable&) = delete;
    GridResultTable& operator=(const GridResultTable&) = delete;
    void TellCellsWritten() {
        grid_.ReleaseCellNotices();
        grid_.HoldCellNotices();
    }
    void SetColCount(std::int32_t count) override { grid_.SetColCount(count); }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override {
        grid_.SetCells(col, row, text);
    }

private:
    TStringGrid& grid_;
};

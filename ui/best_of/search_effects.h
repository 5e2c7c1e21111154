#pragma once

// What a search on its own thread would do to the window, kept in order and
// done on the window's thread once the search is over: the result grid's
// cells, the roster row to select, the messages. The search's thread touches
// no widget.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/result_table.h"
#include "core/roster.h"
#include "core/run_sinks.h"

class TStringGrid;

// A copy of the roster grid's cells, read on the window's thread before the search.
class CopiedRoster : public core::Roster {
public:
    explicit CopiedRoster(const TStringGrid& grid);
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()); }
    std::string Cell(std::int32_t col, std::int32_t row) const override;

private:
    std::vector<std::vector<std::string>> rows_;
};

class SearchEffects : public core::ResultTable {
public:
    void SetColCount(std::int32_t count) override { effects_.emplace_back(ColCount{count}); }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override {
        effects_.emplace_back(Cell{col, row, text});
    }
    // Sinks that keep the messages and row choices in the same order.
    core::RunSinks Sinks();

    // Does everything kept, in order; the messages open as they would have.
    void DoOn(TStringGrid& roster, TStringGrid& result) const;

private:
    struct ColCount {
        std::int32_t count;
    };
    struct Cell {
        std::int32_t col;
        std::int32_t row;
        std::string text;
    };
    struct Message {
        std::string text;
    };
    struct SelectRow {
        std::int32_t row;
    };
    std::vector<std::variant<ColCount, Cell, Message, SelectRow>> effects_;
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "run_record/recorded_run.h"

namespace run_record {

// A record's roster as the run reads a grid: row 0 is the heading row (编号,
// 体重 and the design's captions), rows 1 .. R are the recorded rows, column
// 2 + i the design's column i.
class RecordedRoster : public core::Roster {
public:
    RecordedRoster(const std::vector<core::RosterRow>& rows, const core::Design* design,
                   const std::vector<std::vector<std::string>>* designCells)
        : rows_(rows), design_(design), cells_(designCells) {}
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()) + 1; }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        if (col < 0) return {};
        const auto column = static_cast<std::size_t>(col);
        if (row == 0) {
            if (column < 2) return column == 0 ? "编号" : "体重";
            if (design_ != nullptr && column - 2 < design_->columns.size()) return design_->columns[column - 2].caption;
            return {};
        }
        if (row < 1 || static_cast<std::size_t>(row) > rows_.size()) return {};
        const auto index = static_cast<std::size_t>(row - 1);
        if (column < 2) return column == 0 ? rows_[index].id : rows_[index].weight;
        if (cells_ == nullptr || index >= cells_->size()) return {};
        const std::vector<std::string>& cells = (*cells_)[index];
        return column - 2 < cells.size() ? cells[column - 2] : std::string();
    }

private:
    const std::vector<core::RosterRow>& rows_;
    const core::Design* design_;
    const std::vector<std::vector<std::string>>* cells_;
};

}  // namespace run_record

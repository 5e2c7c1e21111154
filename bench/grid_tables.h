#pragma once

// Roster and result table held like the window's string grids hold them: one
// text per cell, addressed by column and row, cells outside the shown counts
// kept as well. Both runs of a benchmark work on the same ones.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/grouping_run.h"

namespace bench {

class GridRoster : public core::Roster {
public:
    // Row 0 is the heading row; subject s is row s.
    void AddSubject(std::string id, std::string weight) {
        ids_.push_back(std::move(id));
        weights_.push_back(std::move(weight));
    }
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(ids_.size()); }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        return (col == 0 ? ids_ : weights_)[static_cast<std::size_t>(row)];
    }

private:
    std::vector<std::string> ids_{"编号"};
    std::vector<std::string> weights_{"体重"};
};

class GridTable : public core::ResultTable {
public:
    explicit GridTable(std::int32_t rowCount) : rows_(static_cast<std::size_t>(rowCount)) {}

    void SetColCount(std::int32_t count) override { colCount_ = count < 1 ? 1 : count; }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override {
        if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
        auto& cells = rows_[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(col) >= cells.size()) cells.resize(static_cast<std::size_t>(col) + 1);
        cells[static_cast<std::size_t>(col)] = text;
    }
    const std::string& Cell(std::int32_t col, std::int32_t row) const {
        return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    }
    std::int32_t ColCount() const { return colCount_; }

private:
    std::int32_t colCount_ = 1;
    std::vector<std::vector<std::string>> rows_;
};

// Subjects "S1", "S2", ... weighing 180 to 260 g, the same for every run.
inline GridRoster RealisticRoster(int subjects, std::uint32_t weightSeed = 7u) {
    std::mt19937 gen(weightSeed);
    GridRoster roster;
    for (int s = 1; s <= subjects; ++s) {
        std::string id = "S";
        id += std::to_string(s);
        roster.AddSubject(std::move(id), std::to_string(180 + gen() % 81));
    }
    return roster;
}

}  // namespace bench

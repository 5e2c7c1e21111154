#pragma once

// A result table held like the window's string grid holds it: one text per
// cell, addressed by column and row, cells outside the shown counts kept as
// well; and a roster of made-up subjects (a core::MemoryRoster). Both runs of
// a benchmark work on the same ones.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/grouping_run.h"
#include "core/roster.h"

namespace bench {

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
inline core::MemoryRoster RealisticRoster(int subjects, std::uint32_t weightSeed = 7u) {
    std::mt19937 gen(weightSeed);
    core::MemoryRoster roster;
    for (int s = 1; s <= subjects; ++s) {
        std::string id = "S";
        id += std::to_string(s);
        roster.Add({std::move(id), std::to_string(180 + gen() % 81)});
    }
    return roster;
}

}  // namespace bench

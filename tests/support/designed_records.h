#pragma once

// Records of runs made with a design, through the core's GroupingRun: 40
// rats, females and males, a tumour volume measure and a cage note.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/grouping_run.h"
#include "run_record/run_record.h"
#include "tests/support/recording_run.h"

namespace testing_support {

// A roster grid with columns beyond the ID and the weight.
class GridRoster : public core::Roster {
public:
    GridRoster(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows)
        : headings_(std::move(headings)), rows_(std::move(rows)) {}
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(rows_.size()) + 1; }
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        const auto c = static_cast<std::size_t>(col);
        if (row == 0) return c < headings_.size() ? headings_[c] : std::string();
        const auto& cells = rows_.at(static_cast<std::size_t>(row - 1));
        return c < cells.size() ? cells[c] : std::string();
    }

private:
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;
};

// 40 rats, females and males alternating, weights and tumour volumes, a cage each.
inline GridRoster Rats() {
    std::vector<std::vector<std::string>> rows;
    std::uint32_t state = 40;
    for (int r = 1; r <= 40; ++r) {
        state = state * 1664525u + 1013904223u;
        const unsigned weight = 180 + (state >> 10) % 80;
        const unsigned volume = 900 + (state >> 20) % 700;  // tenths of mm³
        std::vector<std::string> row(5);
        row[0].append("R").append(std::to_string(r));
        row[1] = std::to_string(weight);
        row[2] = r % 2 ? "雌" : " 雄 ";
        row[3].append(std::to_string(volume / 10)).append(".").append(std::to_string(volume % 10));
        row[4].append("笼").append(std::to_string((r + 3) / 4));
        rows.push_back(std::move(row));
    }
    return GridRoster({"编号", "体重", "性别", "肿瘤体积", "笼位"}, std::move(rows));
}

inline core::Design RatDesign(core::SeedChoice seed) {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"肿瘤体积", core::ColumnRole::kMeasure, "0.1", core::WeightReading::kDecimal},
                      {"笼位", core::ColumnRole::kNote, "", core::WeightReading::kDecimal}};
    design.seed = seed;
    return design;
}

// The record of a designed run of 40 subjects in 4 groups (tolerance 0.05)
// from the seed given (used as the process-wide sequence's state).
inline run_record::RunRecord DesignedRecord(const core::Roster& roster, const core::Design& design,
                                            const run_record::Sha256Function& sha256, std::uint32_t seed = 0) {
    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options{core::BalanceRule::kNeighbouringGroups, &outcome, design.weights};
    options.design = &design;
    testing_support::RecordingTable table;
    core::RandomSource random(seed);
    core::GroupingRun("0.05", "40", "4", roster, table,
                      core::RunSinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}}, random,
                      options);
    if (!outcome) {
        throw std::logic_error("the designed run did not end with groups");
    }
    return run_record::MakeRecord(*outcome, {"2026-12-24 09:00:00", "1.0", 1}, sha256);
}

}  // namespace testing_support

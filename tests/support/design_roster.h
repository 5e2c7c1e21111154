#pragma once

// A roster with columns beyond the ID and the weight, and a recorder for runs
// given a design.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/design.h"
#include "core/grouping_run.h"
#include "tests/support/recording_run.h"

namespace testing_support {

class TableRoster : public core::Roster {
public:
    TableRoster(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows)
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

inline core::DesignColumn StratumColumn(std::string caption) {
    return core::DesignColumn{std::move(caption), core::ColumnRole::kStratum, "", core::WeightReading::kDecimal};
}
inline core::DesignColumn MeasureColumn(std::string caption, std::string tolerance,
                                        core::WeightReading reading = core::WeightReading::kDecimal) {
    return core::DesignColumn{std::move(caption), core::ColumnRole::kMeasure, std::move(tolerance), reading};
}
inline core::DesignColumn NoteColumn(std::string caption) {
    return core::DesignColumn{std::move(caption), core::ColumnRole::kNote, "", core::WeightReading::kDecimal};
}

struct DesignedRun {
    RunOutcome run;
    std::optional<core::GroupingOutcome> outcome;
    std::optional<core::ClosestAttempt> closest;
};

inline DesignedRun RecordDesignedRun(const RunInputs& inputs, const core::Roster& roster, const core::Design& design,
                                     core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups,
                                     std::uint32_t seed = 0) {
    DesignedRun result;
    core::RunOptions options;
    options.rule = rule;
    options.outcome = &result.outcome;
    options.design = &design;
    options.closestAtLimit = &result.closest;
    result.run = RecordRun(
        [&options](const std::string& tolerance, const std::string& total, const std::string& groups,
                   const core::Roster& rows, core::ResultTable& table, const core::RunSinks& sinks,
                   core::RandomSource& random) {
            core::GroupingRun(tolerance, total, groups, rows, table, sinks, random, options);
        },
        inputs, roster, seed);
    return result;
}

}  // namespace testing_support

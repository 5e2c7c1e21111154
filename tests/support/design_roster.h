/*
 * Turns tables of literal cells into a roster and runs the grouping on it with a design, keeping
 * what the run reports. The three column helpers build the entries of core::Design::columns, which
 * go with the cells after the weight by position, so both must be listed in the same order.
 * RecordDesignedRun hands roster and design to core::GroupingRun by way of RecordRun, which
 * gathers the events, the table and any error.
 */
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
#include "core/roster.h"
#include "tests/support/recording_run.h"

namespace testing_support {

// Rows of cells: ID, weight, then the design's columns (RosterRow::further);
// the headings name the columns for the reader of a test (the run never
// reads row 0).
class TableRoster : public core::MemoryRoster {
public:
    // RowsOf is static because it runs while the base is being built, before headings_ exists.
    TableRoster(std::vector<std::string> headings, const std::vector<std::vector<std::string>>& rows)
        : core::MemoryRoster(RowsOf(rows)), headings_(std::move(headings)) {}

    // Row 0 is answered from the headings and the other rows by the base class. A column past the
    // last heading gives an empty text; so does a negative one, which the cast turns into a huge
    // index.
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        if (row != 0) return core::MemoryRoster::Cell(col, row);
        const auto c = static_cast<std::size_t>(col);
        return c < headings_.size() ? headings_[c] : std::string();
    }

private:
    static std::vector<core::RosterRow> RowsOf(const std::vector<std::vector<std::string>>& rows) {
        std::vector<core::RosterRow> result;
        for (const auto& cells : rows) {
            core::RosterRow row;
            // A short row is allowed: cells it lacks leave their fields as RosterRow sets them.
            // {"7", "20.5", "F", "1.2"} gives id "7", weight "20.5" and further {"F", "1.2"}.
            if (!cells.empty()) row.id = cells[0];
            if (cells.size() > 1) row.weight = cells[1];
            if (cells.size() > 2) row.further.assign(cells.begin() + 2, cells.end());
            result.push_back(std::move(row));
        }
        return result;
    }

    std::vector<std::string> headings_;
};

inline core::DesignColumn StratumColumn(std::string caption) {
    return core::DesignColumn{std::move(caption), core::ColumnRole::kStratum, "", core::WeightReading::kDecimal};
}
// The tolerance is passed as text, in the form "0.1", and belongs to this column alone; the run's
// own tolerance comes from RunInputs.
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
    // Declared before the options because they point into it: the run writes outcome and closest
    // through these pointers while RecordRun is under way. The design is held by address too, so
    // it has to live until the call returns.
    DesignedRun result;
    core::RunOptions options;
    options.rule = rule;
    options.outcome = &result.outcome;
    options.design = &design;
    options.closestAtLimit = &result.closest;
    // Assigns the run member only, so what the run stored in outcome and closest stays.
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

/*
 * Drives a run function with recording doubles and returns what it did as plain values. RecordRun
 * is the centre: it wires the sinks to the outcome, seeds the random source, calls the function,
 * turns a core::RunError into text and reads the seed last. The RecordGroupingRun functions each
 * wrap core::GroupingRun in a lambda of RunFunction's shape; those that take a balance rule also
 * give the run a place to store its GroupingOutcome.
 */
#pragma once

// Test doubles for driving a grouping run without a window: numbered rosters
// (held in a core::MemoryRoster), a result table that remembers every cell,
// and sinks that log what the run reports, in order.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/grouping_run.h"
#include "core/run_error.h"

namespace testing_support {

// Subjects with IDs "1", "2", ... and the given weights.
inline core::MemoryRoster NumberedRoster(const std::vector<std::string>& weights) {
    std::vector<core::RosterRow> rows;
    // IDs count from 1 while the vector counts from 0: weights {"20", "21"} give the subjects "1"
    // and "2".
    for (std::size_t i = 0; i < weights.size(); ++i) rows.push_back({std::to_string(i + 1), weights[i]});
    return core::MemoryRoster(std::move(rows));
}

// Keeps the cells sparsely, keyed by column and then row, so a cell never written takes no entry.
class RecordingTable : public core::ResultTable {
public:
    void SetColCount(std::int32_t count) override {
        colCount = count;
        // Counts every call, even one that sets the same count again.
        ++colCountWrites;
    }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override {
        // Writing an empty text removes the cell, so a cleared cell and one never written look the
        // same in the map.
        if (text.empty())
            cells.erase({col, row});
        else
            cells[{col, row}] = text;
    }

    // Texts of one row from member column 1 on, up to the last written one.
    std::vector<std::string> Row(std::int32_t row) const {
        std::vector<std::string> texts;
        // The map is ordered by column first, so the columns of one row come in rising order and
        // each resize only lengthens the result. Skipped columns become empty texts: cells in
        // columns 1 and 3 give three texts with the middle one empty. Column 0 is left out.
        for (const auto& [key, text] : cells) {
            if (key.second != row || key.first < 1) continue;
            texts.resize(static_cast<std::size_t>(key.first));
            texts[static_cast<std::size_t>(key.first - 1)] = text;
        }
        return texts;
    }
    // Each group takes three table rows, IDs in the first and weights in the second: group 2 has
    // its IDs in row 4 and its weights in row 5. Groups count from 1.
    std::vector<std::string> Ids(std::int32_t group) const { return Row(3 * (group - 1) + 1); }
    std::vector<std::string> Weights(std::int32_t group) const { return Row(3 * (group - 1) + 2); }

    // Empty until the run sets a column count, which tells "never set" from a count of 0.
    std::optional<std::int32_t> colCount;
    int colCountWrites = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;
};

// The inputs stay texts, so a test can also pass ones that are not numbers.
struct RunInputs {
    std::string tolerance = "0.05";
    std::string total;
    std::string groupCount;
};

// Everything a run leaves that can be observed.
struct RunOutcome {
    std::vector<std::string> events;  // "message: …", "select: r", "progress: …" in order
    // The same progress texts as in events, without the prefix.
    std::vector<std::string> progress;
    // Set only when the run ended in a core::RunError.
    std::optional<std::string> error;
    std::uint32_t seedAfter = 0;
    RecordingTable table;

    std::vector<std::string> NonProgressEvents() const {
        std::vector<std::string> rest;
        for (const auto& e : events) {
            // A search that may start only at position 0 is a prefix test, so a message that
            // merely contains "progress: " is kept.
            if (e.rfind("progress: ", 0) != 0) rest.push_back(e);
        }
        return rest;
    }
};

using RunFunction = std::function<void(const std::string&, const std::string&, const std::string&, const core::Roster&,
                                       core::ResultTable&, const core::RunSinks&, core::RandomSource&)>;

inline RunOutcome RecordRun(const RunFunction& run, const RunInputs& inputs, const core::Roster& roster,
                            std::uint32_t seed = 0, RecordingTable table = {}) {
    RunOutcome outcome;
    // A table passed in keeps its earlier cells and write count, so a run can be recorded on top
    // of a previous result.
    outcome.table = std::move(table);
    // The sinks hold the outcome by reference, so they are good only during this call; a run
    // function must not keep them.
    core::RunSinks sinks;
    sinks.message = [&](const std::string& text) { outcome.events.push_back("message: " + text); };
    sinks.selectRosterRow = [&](std::int32_t row) { outcome.events.push_back("select: " + std::to_string(row)); };
    sinks.progress = [&](const std::string& text) {
        outcome.events.push_back("progress: " + text);
        outcome.progress.push_back(text);
    };
    core::RandomSource random(seed);
    try {
        run(inputs.tolerance, inputs.total, inputs.groupCount, roster, outcome.table, sinks, random);
    } catch (const core::RunError& e) {
        // Events and cells recorded before the error stay in the outcome. Exceptions of other
        // types are not caught and reach the caller.
        outcome.error = e.what();
    }
    // Read after the try block, so that a run ended by an error also reports how far it advanced
    // the seed.
    outcome.seedAfter = random.Seed();
    return outcome;
}

inline RunOutcome RecordGroupingRun(const RunInputs& inputs, const core::Roster& roster, std::uint32_t seed = 0,
                                    RecordingTable table = {}) {
    return RecordRun(
        [](const std::string& tolerance, const std::string& total, const std::string& groups, const core::Roster& rows,
           core::ResultTable& result, const core::RunSinks& sinks,
           core::RandomSource& random) { core::GroupingRun(tolerance, total, groups, rows, result, sinks, random); },
        inputs, roster, seed, std::move(table));
}

// The run with a choice of balance test and its outcome requested.
struct RunWithOutcome {
    RunOutcome run;
    std::optional<core::GroupingOutcome> outcome;
};

inline RunWithOutcome RecordGroupingRunWith(const RunInputs& inputs, const core::Roster& roster, core::BalanceRule rule,
                                            std::uint32_t seed = 0) {
    RunWithOutcome result;
    // The run writes its outcome through this pointer, so the result has to exist before the
    // options.
    const core::RunOptions options{rule, &result.outcome};
    result.run = RecordRun(
        [&options](const std::string& tolerance, const std::string& total, const std::string& groups,
                   const core::Roster& rows, core::ResultTable& table, const core::RunSinks& sinks,
                   core::RandomSource& random) {
            core::GroupingRun(tolerance, total, groups, rows, table, sinks, random, options);
        },
        inputs, roster, seed);
    return result;
}

// The run with a choice of weight reading (and balance test), its outcome requested.
inline RunWithOutcome RecordGroupingRunCounting(const RunInputs& inputs, const core::Roster& roster,
                                                core::WeightReading weights,
                                                core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups,
                                                std::uint32_t seed = 0) {
    RunWithOutcome result;
    // The initialisers follow the member order of core::RunOptions: rule, outcome, weight reading.
    const core::RunOptions options{rule, &result.outcome, weights};
    result.run = RecordRun(
        [&options](const std::string& tolerance, const std::string& total, const std::string& groups,
                   const core::Roster& rows, core::ResultTable& table, const core::RunSinks& sinks,
                   core::RandomSource& random) {
            core::GroupingRun(tolerance, total, groups, rows, table, sinks, random, options);
        },
        inputs, roster, seed);
    return result;
}

// The seed after `count` draws from `seed`.
inline std::uint32_t SeedAfterDraws(std::uint32_t seed, int count) {
    // Steps the seed without drawing values, for comparison with a run's seedAfter. A count of 0
    // or less returns the seed unchanged.
    for (int i = 0; i < count; ++i) seed = core::RandomSource::NextSeed(seed);
    return seed;
}

}  // namespace testing_support

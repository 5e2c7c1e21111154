#pragma once

// The grouping run target's inputs with a design (run_input.h, "D" on line
// 4): the core's run is held equal to the step-by-step stratified dealer of
// the tests (tests/support/stratified_oracle.h), event for event, draw for
// draw and cell for cell, and its outcome is checked for what a design
// promises:
// - every group holds the same number of each stratum, size / G, shown
//   stratum by stratum (member columns in stratum order);
// - the strata are the trimmed texts of the stratum columns, in order of
//   first appearance, and each row's stratum is its own;
// - the measures' and the design columns' texts are the cells as read, and a
//   typed seed is the seed the run started from.
// Long runs are stopped after the same number of attempts in both; then only
// what both reported up to there is compared.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/roster.h"
#include "core/run_error.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_input.h"
#include "tests/support/stratified_oracle.h"

namespace fuzz {

// The step-by-step dealer searches and shifts texts: rosters with a design
// are cut at this many subjects.
inline constexpr std::size_t kMaxDesignedSubjects = 300;

inline core::Design DesignOf(const RunInput& input) {
    core::Design design;
    for (const char c : *input.design) {
        if (c == 's')
            design.columns.push_back({"层" + std::to_string(design.columns.size()), core::ColumnRole::kStratum, "",
                                      core::WeightReading::kDecimal});
        if (c == 'm' || c == 'i') {
            design.columns.push_back({"指标" + std::to_string(design.columns.size()), core::ColumnRole::kMeasure,
                                      input.tolerance,
                                      c == 'm' ? core::WeightReading::kDecimal : core::WeightReading::kWholeNumber});
        }
        if (c == 'n') design.columns.push_back({"", core::ColumnRole::kNote, "", core::WeightReading::kDecimal});
        if (c == 'w') design.balanceWithinStrata = true;
        if (c == 'x') design.weights = core::WeightReading::kDecimal;
        if (c == 't') design.seed = {core::SeedSource::kTyped, input.seed};
    }
    return design;
}

namespace designed {

struct StopHere {};

class Table : public core::ResultTable {
public:
    void SetColCount(std::int32_t count) override { colCounts.push_back(count); }
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override { cells[{col, row}] = text; }
    std::vector<std::int32_t> colCounts;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;
};

struct Seen {
    std::vector<std::string> events;
    std::optional<std::string> error;
    bool stopped = false;
    std::uint32_t seedAfter = 0;
    Table table;
};

template <class Run>
Seen Record(const Run& run, std::int64_t attemptCap, std::uint32_t seed) {
    Seen seen;
    std::int64_t attempts = 0;
    core::RunSinks sinks;
    sinks.message = [&](const std::string& text) { seen.events.push_back("message: " + text); };
    sinks.selectRosterRow = [&](std::int32_t row) { seen.events.push_back("select: " + std::to_string(row)); };
    sinks.progress = [&](const std::string& text) {
        seen.events.push_back("progress: " + text);
        if (++attempts >= attemptCap) throw StopHere{};
    };
    core::RandomSource random(seed);
    try {
        run(seen.table, sinks, random);
    } catch (const StopHere&) {
        seen.stopped = true;
    } catch (const core::RunError& error) {
        seen.error = error.what();
    }
    seen.seedAfter = random.Seed();
    return seen;
}

}  // namespace designed

inline void CheckDesignedRun(RunInput input, std::int64_t attemptCap) {
    if (input.subjects.size() > kMaxDesignedSubjects) input.subjects.resize(kMaxDesignedSubjects);
    const core::Design design = DesignOf(input);
    const std::int32_t groups = core::ParseInteger(input.groupCount).value;
    const core::BalanceRule rule =
        input.everyPair && groups <= 256 ? core::BalanceRule::kEveryPair : core::BalanceRule::kNeighbouringGroups;
    // With a typed seed the random source starts elsewhere: the run must not use it.
    const std::uint32_t sourceSeed = design.seed.source == core::SeedSource::kTyped ? ~input.seed : input.seed;
    const core::MemoryRoster roster = core::MemoryRoster::Reading(input.subjects);

    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options;
    options.rule = rule;
    options.outcome = &outcome;
    options.design = &design;
    const designed::Seen core = designed::Record(
        [&](core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
            core::GroupingRun(input.tolerance, input.total, input.groupCount, roster, table, sinks, random, options);
        },
        attemptCap, sourceSeed);
    if (core.error && *core.error == core::kOutOfMemory) return;
    const designed::Seen model = designed::Record(
        [&](core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
            testing_support::OracleDesignedRun(input.tolerance, input.total, input.groupCount, roster, table, sinks,
                                               random, design, rule);
        },
        attemptCap, sourceSeed);

    FUZZ_REQUIRE(core.events == model.events, "the run's messages or progress differ from the step-by-step dealer's");
    FUZZ_REQUIRE(core.error == model.error, "the run ended with error " + core.error.value_or("(none)") +
                                                ", the step-by-step dealer with " + model.error.value_or("(none)"));
    FUZZ_REQUIRE(core.stopped == model.stopped && core.seedAfter == model.seedAfter,
                 "the run drew differently from the step-by-step dealer");
    FUZZ_REQUIRE(core.table.colCounts == model.table.colCounts, "the column count differs");
    if (!core.stopped) FUZZ_REQUIRE(core.table.cells == model.table.cells, "the result table differs");
    FUZZ_REQUIRE(outcome.has_value() == (!core.stopped && !core.error && !core.events.empty() &&
                                         core.events.back().rfind("progress: ", 0) == 0),
                 "an outcome without groups, or groups without an outcome");
    if (!outcome) return;

    FUZZ_REQUIRE(outcome->design.has_value() == !design.IsPlain(), "the design's record is missing or extra");
    if (!outcome->design) return;
    const core::DesignRunRecord& record = *outcome->design;
    FUZZ_REQUIRE(record.seed == outcome->parameters.seedAtStart && record.seedSource == design.seed.source &&
                     (design.seed.source != core::SeedSource::kTyped || record.seed == input.seed),
                 "the recorded seed is not the one the run started from");
    const std::size_t subjects = input.subjects.size();
    FUZZ_REQUIRE(record.columnTexts.size() == design.columns.size(), "design columns missing from the record");
    for (std::size_t c = 0; c < design.columns.size(); ++c) {
        for (std::size_t r = 0; r < subjects; ++r) {
            FUZZ_REQUIRE(record.columnTexts[c].size() == subjects &&
                             record.columnTexts[c][r] ==
                                 roster.Cell(static_cast<std::int32_t>(2 + c), static_cast<std::int32_t>(r + 1)),
                         "a design cell not kept as read");
        }
    }
    for (const core::MeasureReading& measure : record.measures) {
        FUZZ_REQUIRE(measure.texts == std::vector<std::string>(record.columnTexts[measure.designColumn]),
                     "a measure's texts are not its cells");
    }
    bool stratified = false;
    for (const auto& column : design.columns) stratified |= column.role == core::ColumnRole::kStratum;
    if (!stratified) return;
    // Strata by first appearance, each row's its own trimmed texts.
    std::vector<std::vector<std::string>> strata;
    std::vector<std::uint32_t> stratumOfRow;
    for (std::size_t r = 0; r < subjects; ++r) {
        std::vector<std::string> key;
        for (std::size_t c = 0; c < design.columns.size(); ++c) {
            if (design.columns[c].role == core::ColumnRole::kStratum)
                key.push_back(core::TrimBlanks(record.columnTexts[c][r]));
        }
        const auto at = std::find(strata.begin(), strata.end(), key);
        stratumOfRow.push_back(static_cast<std::uint32_t>(at - strata.begin()));
        if (at == strata.end()) strata.push_back(key);
    }
    FUZZ_REQUIRE(record.strata == strata && record.stratumOfRow == stratumOfRow, "the strata are not the roster's");
    const auto g = static_cast<std::size_t>(groups);
    std::vector<std::size_t> sizes(strata.size(), 0);
    for (const std::uint32_t s : stratumOfRow) ++sizes[s];
    // Placement n: group n mod G, member column n div G; the strata follow one another.
    std::size_t n = 0;
    for (std::size_t s = 0; s < strata.size(); ++s) {
        FUZZ_REQUIRE(sizes[s] % g == 0, "a stratum that cannot be split was dealt");
        for (std::size_t k = 0; k < sizes[s]; ++k, ++n) {
            FUZZ_REQUIRE(stratumOfRow[outcome->picks[n] - 1] == s,
                         "placement " + std::to_string(n + 1) + " is not of stratum " + std::to_string(s + 1));
        }
    }
}

}  // namespace fuzz

#pragma once

// The window's own code path without the window: the roster read as
// 打开名单 reads a file, the boxes' texts, the run the grouping button makes
// first after a start (the random source at 0) with the options its menus
// give, and the record the window keeps of it.

#include <optional>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "digest/sha256.h"
#include "roster_io/block_reader.h"
#include "roster_io/workbook_reader.h"
#include "run_record/run_record.h"
#include "tests/support/recording_run.h"

namespace cli_testing {

struct WindowBoxes {
    std::string tolerance = "0.05";
    std::string groupCount;
};

struct WindowRun {
    std::optional<core::GroupingOutcome> outcome;
    // (group, ID, weight) of every member, group by group in member order.
    std::vector<std::vector<std::string>> longForm;
};

inline WindowRun WindowFirstRun(const std::string& rosterFile, const WindowBoxes& boxes,
                                core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups,
                                core::WeightReading weights = core::WeightReading::kWholeNumber) {
    // 打开名单: the ID and weight columns of the file (its first sheet).
    roster_io::ReadOptions reading;
    reading.keptColumns = 2;
    const roster_io::Block block =
        roster_io::ReadRosterBytes(rosterFile, "roster.csv", roster_io::SheetChoice::First(), reading);
    std::vector<core::RosterRow> rows;
    for (std::size_t i = block.hasHeading ? 1 : 0; i < block.rows.size(); ++i) {
        const roster_io::Row& fields = block.rows[i];
        rows.push_back({fields.empty() ? "" : fields[0], fields.size() > 1 ? fields[1] : ""});
    }
    const std::size_t subjects = rows.size();
    const core::MemoryRoster roster(std::move(rows));
    testing_support::RecordingTable table;
    core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    core::RandomSource firstAfterStart(0);
    WindowRun run;
    core::RunOptions options;
    options.rule = rule;
    options.weights = weights;
    options.outcome = &run.outcome;
    // Opening the roster typed its subject count into the total box.
    core::GroupingRun(boxes.tolerance, std::to_string(subjects), boxes.groupCount, roster, table, sinks,
                      firstAfterStart, options);
    if (!run.outcome) return run;
    for (std::size_t n = 0; n < run.outcome->picks.size(); ++n) {
        const std::uint32_t counted = run.outcome->roster[run.outcome->picks[n] - 1].countedRow;
        const core::RosterRowReading& row = run.outcome->roster[counted - 1];
        run.longForm.push_back({std::to_string(n % static_cast<std::size_t>(run.outcome->parameters.groupCount) + 1),
                                row.texts.id, row.texts.weight});
    }
    // Group by group, each in member order: the dealing order within a group.
    std::stable_sort(run.longForm.begin(), run.longForm.end(),
                     [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
    return run;
}

inline std::string WindowSha256(std::string_view bytes) { return digest::Sha256(bytes); }

// The record the window keeps of its first run (BalanceFeature::RunEnded).
inline run_record::RunRecord WindowRecord(const core::GroupingOutcome& outcome, const std::string& dateTime) {
    return run_record::MakeRecord(outcome, {dateTime, GROUPING_VERSION, 1}, &WindowSha256);
}

// The rows of a tab-separated long form, its heading included.
inline std::vector<std::vector<std::string>> TableOf(const std::string& text) {
    return roster_io::ReadBlock(text).rows;
}

}  // namespace cli_testing

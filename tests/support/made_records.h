#pragma once

// Records of real runs at sizes a user can reach, and records forged from
// them the way a careful forger would: a member edited, then the figures and
// both digests recomputed, so that only the run itself can tell.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "core/grouping_run.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "tests/support/recording_run.h"

namespace testing_support {

struct MadeRecordShape {
    int subjects = 6;
    int groups = 2;
    std::string tolerance = "0.05";
    // Every ID is its row number padded to this many characters with `idFill`
    // (a longer number stays whole), so that the IDs differ.
    std::size_t idChars = 0;
    char idFill = 'x';
    core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups;
    std::uint32_t seed = 0;
};

inline std::string PaddedId(int row, std::size_t chars, char fill) {
    std::string id = std::to_string(row);
    if (id.size() < chars) id.append(chars - id.size(), fill);
    return id;
}

inline core::MemoryRoster RosterOfShape(const MadeRecordShape& shape) {
    std::vector<core::RosterRow> subjects;
    subjects.reserve(static_cast<std::size_t>(shape.subjects));
    for (int s = 1; s <= shape.subjects; ++s) {
        subjects.push_back({PaddedId(s, shape.idChars, shape.idFill), std::to_string(180 + (s * 37) % 81)});
    }
    return core::MemoryRoster(std::move(subjects));
}

// The record the window keeps of a run of that shape (total and group count
// typed as numbers). Throws when the run does not end with groups.
inline run_record::RunRecord MadeRecord(const MadeRecordShape& shape, const run_record::Sha256Function& sha256) {
    const RunInputs inputs{shape.tolerance, std::to_string(shape.subjects), std::to_string(shape.groups)};
    const auto result = RecordGroupingRunWith(inputs, RosterOfShape(shape), shape.rule, shape.seed);
    if (!result.outcome) throw std::runtime_error("the run did not end with groups");
    return run_record::MakeRecord(*result.outcome, {"2026-12-22 08:00:00", "1.0", 1}, sha256);
}

// After an edit of the record in memory: the figures, the roster's digest and
// the content's digest made to fit again, as MakeRecord would have made them.
inline void Reseal(run_record::RunRecord& record, const run_record::Sha256Function& sha256) {
    const core::GroupingOutcome outcome = run_record::OutcomeOf(record);
    record.figures = balance::ComputeFigures(outcome);
    if (record.design) record.designFigures = balance::ComputeDesignFigures(outcome, record.figures);
    record.rosterSha256 = run_record::RecordRosterSha256(record, sha256);
    record.contentSha256 = run_record::ContentSha256(record, sha256);
}

// A record that claims the longest run there can be, at tolerance 0: its
// recomputation makes every one of the 100001 attempts before it can tell.
inline run_record::RunRecord LongestRunForgery(run_record::RunRecord record, const run_record::Sha256Function& sha256) {
    record.parameters.toleranceText.assign(1, '0');  // not = "0": GCC 12 warns falsely about that (-Wrestrict)
    record.parameters.tolerance = 0;
    record.parameters.failures = core::kMaxFailedAttempts;
    record.parameters.attempts = core::kMaxFailedAttempts + 1;
    Reseal(record, sha256);
    return record;
}

}  // namespace testing_support

/*
 * Makes run records for the tests by performing a real grouping run and passing its outcome to
 * MakeRecord with a fixed context and digest function. The same inputs, rule and seed therefore
 * serve as a repeatable starting point, which tests save, edit and read back.
 */
#pragma once

// Records of real runs, made through the core's GroupingRun.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "tests/support/recording_run.h"
#include "tests/support/sha256_for_tests.h"

namespace record_testing {

inline const run_record::Sha256Function kSha256 = testing_support::Sha256ForTests;
inline const run_record::RecordContext kContext{"2026-12-22 08:00:00", "1.0", 3};

inline run_record::RunRecord RecordOfRun(const testing_support::RunInputs& inputs, const core::Roster& roster,
                                         core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups,
                                         std::uint32_t seed = 0) {
    const auto result = testing_support::RecordGroupingRunWith(inputs, roster, rule, seed);
    // ASSERT cannot be used in a function that returns a value, so a run without groups adds a
    // failure and yields an empty record. The calling test continues with it.
    if (!result.outcome) {
        ADD_FAILURE() << "the run did not end with groups";
        return {};
    }
    return run_record::MakeRecord(*result.outcome, kContext, kSha256);
}

// Why the record text is refused, or "accepted".
inline std::string Refusal(const std::string& text) {
    try {
        run_record::ParseRecord(text, kSha256);
        return "accepted";
    } catch (const run_record::RecordError& e) {
        return e.what();
    }
}

inline const core::MemoryRoster kSixSubjects =
    testing_support::NumberedRoster({"180", "220", "200", "200", "210", "190"});

}  // namespace record_testing

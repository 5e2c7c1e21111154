#pragma once

// Best-of-N searches made through the core's BestOfSearch, and their records.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/best_of_search.h"
#include "core/roster.h"
#include "run_record/record_search.h"
#include "tests/support/recording_run.h"
#include "tests/support/sha256_for_tests.h"

namespace testing_support {

struct SearchInputs {
    std::vector<std::string> weights;  // IDs 1, 2, …
    std::string tolerance;
    std::string groups;
    std::string attempts;
    std::uint32_t seed = 0;
    core::WeightReading reading = core::WeightReading::kWholeNumber;
};

inline std::optional<core::BestOfResult> SearchOf(const SearchInputs& inputs, unsigned threads = 2) {
    const core::MemoryRoster roster = NumberedRoster(inputs.weights);
    RecordingTable table;
    // A message ends the search without groups: the caller's inputs were meant to give some.
    const core::RunSinks sinks{[](const std::string& text) { throw std::runtime_error("message: " + text); },
                               [](std::int32_t) {}, [](const std::string&) {}};
    core::RandomSource random(inputs.seed);
    std::optional<core::BestOfResult> result;
    core::BestOfOptions options;
    options.attemptsText = inputs.attempts;
    options.weights = inputs.reading;
    options.control.threads = threads;
    options.result = &result;
    core::BestOfSearch(inputs.tolerance, std::to_string(inputs.weights.size()), inputs.groups, roster, table, sinks,
                       random, options);
    return result;
}

inline const run_record::RecordContext kSearchContext{"2026-12-24 08:00:00", "1.0", 2};

inline run_record::RunRecord SearchRecordOf(const core::BestOfResult& result) {
    return run_record::MakeSearchRecord(result, kSearchContext, Sha256ForTests);
}

// Weights 100, 101, … spread so that many attempts pass a tolerance of a few percent.
inline std::vector<std::string> SpreadWeights(int count, int step = 7) {
    std::vector<std::string> weights;
    for (int i = 0; i < count; ++i) weights.push_back(std::to_string(100 + (i * step) % 61));
    return weights;
}

}  // namespace testing_support

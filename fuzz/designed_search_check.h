#pragma once

// The grouping run target's inputs with a design, searched: the best of a
// few attempts with the design's strata and measures, on one thread and on
// several, held equal to the plain loop over designed attempts of the tests
// (tests/support/plain_designed_best_of.h): the best attempt, its score, the
// count within the tolerance, the seed after and the earliest error.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/best_of_search.h"
#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/number_text.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "fuzz/designed_run_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_input.h"
#include "fuzz/search_against_loop.h"
#include "tests/support/plain_designed_best_of.h"

namespace fuzz {

// The plain loop searches and shifts texts: the search is checked on rosters
// up to this size, within a budget of draws.
inline constexpr std::size_t kDesignedSearchMaxSubjects = 200;
inline constexpr std::int32_t kDesignedSearchMaxGroups = 64;
inline constexpr std::int64_t kDesignedSearchDrawBudget = 20000;

inline void CheckDesignedSearch(RunInput input) {
    if (input.subjects.size() > kDesignedSearchMaxSubjects) input.subjects.resize(kDesignedSearchMaxSubjects);
    if (input.subjects.empty()) return;
    const core::Design design = DesignOf(input);
    if (design.IsPlain()) return;
    const std::int32_t groups = core::ParseInteger(input.groupCount).value;
    if (groups < 1 || groups > kDesignedSearchMaxGroups) return;
    const core::MemoryRoster roster = core::MemoryRoster::Reading(input.subjects);
    const core::RunSinks silent{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    // Only inputs the search deals: every check before the draws passes.
    core::RosterSnapshot snapshot;
    core::DesignReading reading;
    core::SearchDesign searched;
    double tolerance = 0;
    try {
        tolerance = core::ParseReal(input.tolerance).value;
        const std::vector<double> measures = core::ReadMeasureTolerances(design);
        if (!snapshot.ReadChecked(roster, silent)) return;
        if (design.weights == core::WeightReading::kDecimal && !snapshot.ReadDecimalWeights(silent)) return;
        if (!core::ReadDesignCells(design, roster, snapshot, measures, silent, reading)) return;
        if (!core::CheckStrataSplit(reading, groups, silent)) return;
        searched.tolerances.push_back(tolerance);
        searched.tolerances.insert(searched.tolerances.end(), measures.begin(), measures.end());
    } catch (const core::RunError&) {
        return;  // the run's own prelude raises: nothing is dealt
    }
    searched.reading = &reading;
    searched.withinStrata = design.balanceWithinStrata && !reading.strata.empty();
    const core::SearchSubject subject{&snapshot, groups, tolerance, design.weights, &searched};

    const auto count = static_cast<std::int64_t>(input.subjects.size());
    const auto attempts = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(kDesignedSearchDrawBudget / count, 1, 1 + (input.seed + 7 * count) % 97));
    const testing_support::PlainDesignedLoop loop(roster, design, groups, tolerance);
    const testing_support::PlainSearchResult plain = loop.Search(input.seed, attempts);
    CheckSearchAgainstLoop(subject, input.seed, attempts, plain, "designed, ",
                           [&](const core::SearchSummary& summary, const std::string& at) {
                               FUZZ_REQUIRE(core::SkipAttempts(input.seed, attempts, subject) == plain.seedAfter,
                                            "skipping the draws ends at another seed" + at);
                               const core::DealtAttempt best = core::DealAttemptFrom(subject, summary.bestSeed);
                               FUZZ_REQUIRE(best.picks == plain.bestPicks && best.score == plain.bestScore,
                                            "the best attempt dealt alone differs from the loop's" + at);
                           });
}

}  // namespace fuzz

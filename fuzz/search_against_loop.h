#pragma once

// The best-of search held equal to the tests' plain loop over the same
// attempts, on one thread and on several: the best attempt, its score, the
// count within the tolerance, the seed after, or the same error at the same
// attempt.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/best_of_search.h"
#include "core/run_error.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/plain_best_of.h"

namespace fuzz {

// `kind` starts the words that name the case in a failure ("designed, " or
// nothing); `furtherChecks`, when given, looks further at a search that ended
// (its summary, and the words naming the case).
inline void CheckSearchAgainstLoop(
    const core::SearchSubject& subject, std::uint32_t seed, std::uint32_t attempts,
    const testing_support::PlainSearchResult& plain, const std::string& kind,
    const std::function<void(const core::SearchSummary&, const std::string&)>& furtherChecks = {}) {
    for (const unsigned threads : {1u, 2u + seed % 3}) {
        core::SearchControl control;
        control.threads = threads;
        const std::string at =
            " (" + kind + std::to_string(attempts) + " attempts, " + std::to_string(threads) + " threads)";
        try {
            const std::optional<core::SearchSummary> summary = core::SearchAttempts(subject, seed, attempts, control);
            FUZZ_REQUIRE(summary.has_value(), "the search returned nothing" + at);
            FUZZ_REQUIRE(!plain.errorIndex, "the search raised no error where the loop does" + at);
            FUZZ_REQUIRE(summary->bestIndex == plain.bestIndex && summary->bestSeed == plain.bestSeed,
                         "the search's best attempt differs from the loop's" + at);
            FUZZ_REQUIRE(summary->bestScore == plain.bestScore, "the search's best score differs from the loop's" + at);
            FUZZ_REQUIRE(summary->withinTolerance == plain.within, "the search counts other attempts within" + at);
            FUZZ_REQUIRE(summary->seedAfter == plain.seedAfter, "the search ends at another seed" + at);
            if (furtherChecks) furtherChecks(*summary, at);
        } catch (const core::SearchAttemptError& failed) {
            FUZZ_REQUIRE(plain.errorIndex && failed.index == *plain.errorIndex && plain.error == failed.error.what(),
                         std::string("the search raised ") + failed.error.what() + " at attempt " +
                             std::to_string(failed.index) + at);
        }
    }
}

}  // namespace fuzz

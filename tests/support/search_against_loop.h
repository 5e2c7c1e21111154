#pragma once

// The best-of search on every thread count held to the plain loop over the
// same attempts: the same best attempt, score, count within the tolerance and
// seed after, or the same earliest error.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/best_of_search.h"
#include "core/run_error.h"
#include "tests/support/plain_best_of.h"

namespace testing_support {

// One thread, a few, and more than the attempts are split into at first.
inline constexpr unsigned kSearchThreadCounts[] = {1u, 2u, 3u, 4u, 7u};

inline void ExpectTheLoopsBestOnEveryThreadCount(const core::SearchSubject& subject, std::uint32_t seed,
                                                 std::uint32_t attempts, const PlainSearchResult& plain) {
    for (const unsigned threads : kSearchThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        core::SearchControl control;
        control.threads = threads;
        const std::optional<core::SearchSummary> summary = core::SearchAttempts(subject, seed, attempts, control);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->attempts, attempts);
        EXPECT_EQ(summary->bestIndex, plain.bestIndex);
        EXPECT_EQ(summary->bestSeed, plain.bestSeed);
        EXPECT_EQ(summary->bestScore, plain.bestScore);
        EXPECT_EQ(summary->withinTolerance, plain.within);
        EXPECT_EQ(summary->seedAfter, plain.seedAfter);
        EXPECT_EQ(summary->histogram.Total(), attempts);
    }
}

// The loop raised at plain.errorIndex: so does the search, with that attempt's seed and error.
inline void ExpectTheLoopsErrorOnEveryThreadCount(const core::SearchSubject& subject, std::uint32_t seed,
                                                  std::uint32_t attempts, const PlainSearchResult& plain) {
    ASSERT_TRUE(plain.errorIndex);
    for (const unsigned threads : kSearchThreadCounts) {
        core::SearchControl control;
        control.threads = threads;
        try {
            core::SearchAttempts(subject, seed, attempts, control);
            ADD_FAILURE() << "no error with " << threads << " threads";
        } catch (const core::SearchAttemptError& failed) {
            EXPECT_EQ(failed.index, *plain.errorIndex) << threads;
            EXPECT_EQ(failed.seedAtStart, plain.seeds[*plain.errorIndex]) << threads;
            EXPECT_EQ(failed.error.what(), plain.error) << threads;
        }
    }
}

}  // namespace testing_support

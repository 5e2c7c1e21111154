/*
 * Checks the search that deals a roster into groups many times and keeps the attempt with the
 * lowest score. A score is the largest deviation over the pairs of group sums divided by the
 * tolerance, so 1 or less passes, and among equal scores the earliest attempt wins. Each attempt
 * starts from the seed the one before it left, so a plain loop fixes the answer that the search
 * must give on several threads. Rows become a roster, the roster is read into a snapshot, and the
 * snapshot with group count and tolerance is searched; later tests enter through the input texts
 * instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/attempt_score.h"
#include "core/balance_test.h"
#include "core/best_of_search.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "tests/support/plain_best_of.h"
#include "tests/support/recording_run.h"
#include "tests/support/search_against_loop.h"
#include "tests/support/search_run.h"

namespace {

using core::Extended;
using core::MemoryRoster;
using testing_support::PlainRow;
using testing_support::PlainSearch;
using Sums = std::vector<double>;

constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();

// The largest deviation over every ordered pair, one division at a time.
Extended LargestByHand(const Sums& sums) {
    // Both orders of a pair are tried because the deviation depends on which sum divides: 100 / 92
    // - 1 is about 0.087, while 1 - 92 / 100 is 0.08. Starting at 0 gives a single group, which
    // has no pair, a deviation of 0.
    Extended largest = 0;
    for (std::size_t p = 0; p < sums.size(); ++p) {
        for (std::size_t q = 0; q < sums.size(); ++q) {
            if (p != q) largest = std::max(largest, core::PairDeviation(sums[p], sums[q]));
        }
    }
    return largest;
}

// Turns the raised error into its text so that a table of cases can compare it; a call that raises
// nothing gives an empty string. An exception of another type is not caught here and fails the
// test by itself.
std::string ErrorOf(const Sums& sums, std::int64_t groups) {
    try {
        core::LargestPairDeviation(sums, groups);
    } catch (const core::RunError& error) {
        return error.what();
    }
    return "";
}

// ---- The score -------------------------------------------------------------------

struct ScoreCase {
    Sums sums;
    double tolerance;
    // Compared with EXPECT_EQ and no margin, so the expected value has to be worked out in
    // Extended, by steps that round the same way as the code under test.
    Extended expected;  // exactly
    bool passes;        // score <= 1
};

TEST(AttemptScore, KnownSums) {
    // The casts come before the division: a quotient rounded to double first could differ from the
    // score in its last bits and fail the exact comparison.
    const Extended widest10092 = static_cast<Extended>(100.0) / static_cast<Extended>(92.0) - 1;
    // The first two rows share a deviation of about 0.087: over 0.05 that is a score of about
    // 1.74, over 0.1 about 0.87. Sums of opposite sign work too: -10 and 30 deviate by 1 + 3 = 4,
    // which over a tolerance of 10 is 0.4. A negative tolerance cannot be met even by equal sums,
    // hence the infinite score.
    const std::vector<ScoreCase> cases = {
        // Neighbours pass 0.05; groups 1 and 3 differ by 8.7 %, so every pair does not.
        {{100, 96, 92}, 0.05, widest10092 / static_cast<Extended>(0.05), false},
        {{100, 96, 92}, 0.1, widest10092 / static_cast<Extended>(0.1), true},
        {{92, 100, 96}, 0.1, widest10092 / static_cast<Extended>(0.1), true},
        // The boundary of the run's own worked case: 1 - 95/100 equals 0.05 as compared.
        {{95, 100}, 0.05, std::fabs(1 - static_cast<Extended>(100.0) / 95) / static_cast<Extended>(0.05), false},
        {{200, 200, 200}, 0, 0, true},
        {{200, 201}, 0, kInfinity, false},
        {{200, 200}, -0.5, kInfinity, false},
        {{200, 201}, std::numeric_limits<double>::infinity(), 0, true},
        {{-10, 30}, 10, (1 + static_cast<Extended>(30.0) / 10) / 10, true},
        {{7}, -1, 0, true},  // one group: no pair
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sums) + " tolerance " + std::to_string(c.tolerance));
        const Extended score = core::MeasureScore(c.sums, static_cast<std::int64_t>(c.sums.size()), c.tolerance);
        EXPECT_EQ(score, c.expected);
        EXPECT_EQ(score <= 1, c.passes);
        // The every-pair definition is consulted just for positive tolerances, the infinite one
        // included. The rows with a tolerance of 0 or less, among them the single group, rest on
        // the expected values in the table alone.
        if (c.sums.size() > 1 && c.tolerance > 0) {
            EXPECT_EQ(c.passes, core::PassesEveryPairTestByDefinition(c.sums, static_cast<std::int64_t>(c.sums.size()),
                                                                      c.tolerance));
        }
    }
}

TEST(AttemptScore, LargestDeviationIsThatOfEveryPair) {
    // The lists mix signs, sizes and orders so that a shortcut through the smallest and largest
    // sum alone would be noticed if it picked the wrong pair. 1e300 over 1e-300 is 1e600, which is
    // past the range of a double.
    const std::vector<Sums> cases = {
        {100, 96, 92}, {610, 590},         {1, 2, 3, 4, 5}, {-5, 7, 3, -2},
        {-1, -2, -3},  {1e300, 1e-300, 5}, {3, 3, 3, 3},    {180, 220, 200, 200, 210, 190}};
    for (const Sums& sums : cases) {
        EXPECT_EQ(core::LargestPairDeviation(sums, static_cast<std::int64_t>(sums.size())), LargestByHand(sums))
            << testing::PrintToString(sums);
    }
}

// Every pair counts, so a zero divisor raises whatever the other pairs are: the
// error of the first pair, in the every-pair test's order, whose divisor is 0.
TEST(AttemptScore, ZeroSumRaisesTheFirstPairsError) {
    struct ZeroCase {
        Sums sums;
        // Held apart from the sums because it may be larger than their number: a group past the
        // end of the list counts as a sum of 0. So {5, 5} with 3 groups fails on 5 / 0, and an
        // empty list with 2 groups on 0 / 0, which is a different error.
        std::int64_t groups;
        std::string error;
    };
    const std::vector<ZeroCase> cases = {
        {{100, 0, 50}, 3, core::kFloatDivideByZero},    // (0, 1)
        {{0, 100, 50}, 3, core::kFloatDivideByZero},    // row 0 passes, then (1, 0)
        {{0, 0, 50}, 3, core::kInvalidFloatOperation},  // (0, 1): 0 / 0
        {{5, 5}, 3, core::kFloatDivideByZero},          // the third group received nobody
        {{}, 2, core::kInvalidFloatOperation},          // no subject at all
        {{100, 90, 0}, 3, core::kFloatDivideByZero},    // (0, 2)
    };
    for (const ZeroCase& c : cases) {
        EXPECT_EQ(ErrorOf(c.sums, c.groups), c.error) << testing::PrintToString(c.sums);
        // The test by its definition with a tolerance nothing exceeds reaches the same pair.
        try {
            core::PassesEveryPairTestByDefinition(c.sums, c.groups, std::numeric_limits<double>::infinity());
            // Reached only when the call returns normally; without it a missing error would pass
            // unnoticed, since the check of the text sits in the handler.
            ADD_FAILURE() << "no error";
        } catch (const core::RunError& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
}

TEST(ScoreHistogram, QuantilesFallInTheRightBins) {
    core::ScoreHistogram histogram;
    // In sorted order the added 0 takes rank 1 and i / 100 takes rank i + 1, so rank 501 of the
    // 1002 scores holds 5.00. For the one-percent quantile 0.01 * 1002 = 10.02 is rounded up to
    // rank 11, which holds 0.10.
    for (int i = 1; i <= 1000; ++i) histogram.Add(static_cast<Extended>(i) / 100);  // 0.01 .. 10
    histogram.Add(0);
    histogram.Add(kInfinity);
    EXPECT_EQ(histogram.Total(), 1002u);
    const auto median = histogram.Quantile(0.5);  // rank 501: the score 5.00
    // A bin includes its lower edge and excludes its upper one, hence LE below and GT above. The
    // ratio check that follows limits a bin's width to under 4 % of its lower edge, the precision
    // a quantile read from the histogram has here.
    EXPECT_LE(median.lower, 5.0L);
    EXPECT_GT(median.upper, 5.0L);
    EXPECT_LT(median.upper / median.lower, 1.04L);
    const auto onePercent = histogram.Quantile(0.01);  // rank 11: the score 0.10
    EXPECT_LE(onePercent.lower, 0.10L);
    EXPECT_GT(onePercent.upper, 0.10L);
    EXPECT_EQ(histogram.Quantile(0).upper, core::ScoreHistogram::BinUpper(0));  // the 0
    EXPECT_EQ(histogram.Quantile(1).upper, kInfinity);
    core::ScoreHistogram other;
    other.Merge(histogram);
    EXPECT_EQ(other.Quantile(0.5).lower, median.lower);
}

// ---- N ------------------------------------------------------------------------------

TEST(SearchAttempts, ReadingN) {
    struct NCase {
        std::string text;
        std::optional<std::uint32_t> expected;
    };
    // Accepted are plain digits from 1 to 100000000, with blanks around them and leading zeros
    // allowed. 4294967297 is 2^32 + 1 and would turn into a valid 1 if it were cut to 32 bits
    // before the range check; the twenty nines do not fit in 64 bits either.
    const std::vector<NCase> cases = {{"1000000", 1000000u},
                                      {" 1 ", 1u},
                                      {"0001", 1u},
                                      {"100000000", 100000000u},
                                      {"0", std::nullopt},
                                      {"-5", std::nullopt},
                                      {"+5", std::nullopt},
                                      {"100000001", std::nullopt},
                                      {"99999999999999999999", std::nullopt},
                                      {"4294967297", std::nullopt},
                                      {"", std::nullopt},
                                      {"   ", std::nullopt},
                                      {"1e6", std::nullopt},
                                      {"1.5", std::nullopt},
                                      {"$10", std::nullopt},
                                      {"十", std::nullopt},
                                      {"12 34", std::nullopt}};
    for (const NCase& c : cases) EXPECT_EQ(core::ReadSearchAttempts(c.text), c.expected) << c.text;
}

// ---- The search against the plain loop ------------------------------------------

struct SearchCase {
    // Becomes the last part of the test's name, so it must be unique within the list and made of
    // letters and digits, as googletest demands of parameter names.
    std::string name;
    std::vector<PlainRow> rows;
    std::int32_t groups;
    double tolerance;
    std::uint32_t seed;
    std::uint32_t attempts;
};

std::vector<PlainRow> Weighted(const std::vector<int>& weights) {
    std::vector<PlainRow> rows;
    for (std::size_t i = 0; i < weights.size(); ++i)
        rows.push_back({std::to_string(i + 1), std::to_string(weights[i])});
    return rows;
}

// A small generator of its own makes the weights, so the same arguments give the same rows on
// every run and platform. Weights lie between 180 and 260, never 0, so no group that receives a
// subject can sum to 0. With seed 1 the first x is 1103527590, its upper half 16838, the remainder
// by 81 is 71, and the first weight is 251.
std::vector<PlainRow> Spread(int subjects, int seed) {
    std::vector<int> weights;
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    for (int i = 0; i < subjects; ++i) {
        // Unsigned arithmetic wraps by definition, which the generator depends on. The weight is
        // taken from the upper 16 bits because the low bits of such a generator repeat after very
        // few steps.
        x = x * 1103515245u + 12345u;
        weights.push_back(180 + static_cast<int>((x >> 16) % 81));
    }
    return Weighted(weights);
}

MemoryRoster RosterOf(const std::vector<PlainRow>& rows) {
    std::vector<core::RosterRow> subjects;
    for (const PlainRow& row : rows) subjects.push_back({row.id, row.weight});
    return MemoryRoster(subjects);
}

std::vector<SearchCase> SearchCases() {
    std::vector<PlainRow> duplicates = Weighted({100, 120, 140, 110, 130, 90});
    duplicates[2].id = "1";  // the first row's ID again: its weight counts for both
    // The cases cover different ways for a search to go wrong. 23 subjects in 4 groups leave three
    // groups of six and one of five; a single group has no pair, so every attempt scores 0 and the
    // first must win as in manyTies; duplicateIds makes the third subject count as 100 instead of
    // its own 140.
    return {
        {"six", Weighted({180, 220, 200, 200, 210, 190}), 2, 0.05, 0, 200},
        {"sixtyInFour", Spread(60, 1), 4, 0.02, 12345, 300},
        {"unevenCycle", Spread(23, 2), 4, 0.05, 777, 250},
        {"duplicateIds", duplicates, 3, 0.1, 99, 150},
        {"manyTies", Weighted({5, 5, 5, 5, 5, 5, 5, 5}), 4, 0.01, 3, 64},  // every score 0: the first wins
        {"oneGroup", Spread(9, 3), 1, 0.05, 5, 40},
        {"nonePasses", Weighted({150, 250, 150, 250, 150, 250}), 2, 0.05, 0, 120},
        {"fewAttempts", Spread(12, 4), 3, 0.03, 0xDEADBEEF, 5},
    };
}

class SearchAgainstPlainLoop : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchAgainstPlainLoop, SameBestForEveryThreadCount) {
    const SearchCase& c = GetParam();
    const testing_support::PlainSearchResult plain = PlainSearch(c.rows, c.groups, c.tolerance, c.seed, c.attempts);
    // A zero divisor would end the plain loop early and leave no best attempt to compare with, so
    // the listed cases must be free of them. The tests of zero divisors stand apart further down.
    ASSERT_FALSE(plain.errorIndex);
    const MemoryRoster roster = RosterOf(c.rows);
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
    // The subject holds a pointer to the snapshot, not a copy, so the snapshot must outlive every
    // search made with it.
    const core::SearchSubject subject{&snapshot, c.groups, c.tolerance, core::WeightReading::kWholeNumber};
    testing_support::ExpectTheLoopsBestOnEveryThreadCount(subject, c.seed, c.attempts, plain);
    // Skipping finds the seed after all attempts from the seed, the attempt count and the roster
    // size alone, without weights or groups. It has to land where the loop, which really dealt
    // them, ended.
    EXPECT_EQ(core::SkipAttempts(c.seed, c.attempts, static_cast<std::uint32_t>(c.rows.size())), plain.seedAfter);
}

// Each attempt dealt alone from the seed it starts at is that attempt of the loop.
TEST_P(SearchAgainstPlainLoop, OneAttemptFromItsSeed) {
    const SearchCase& c = GetParam();
    const MemoryRoster roster = RosterOf(c.rows);
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
    const core::SearchSubject subject{&snapshot, c.groups, c.tolerance, core::WeightReading::kWholeNumber};
    std::uint32_t seed = c.seed;
    // At most the first 40 attempts are walked; fewAttempts has just 5.
    for (std::uint32_t n = 0; n < std::min<std::uint32_t>(c.attempts, 40); ++n) {
        const testing_support::PlainAttempt plain = testing_support::PlainDeal(c.rows, c.groups, seed);
        const core::DealtAttempt dealt = core::DealAttemptFrom(subject, seed);
        EXPECT_EQ(dealt.picks, plain.picks) << n;
        EXPECT_EQ(dealt.seedAfter, plain.seedAfter) << n;
        EXPECT_EQ(dealt.score, testing_support::PlainScore(plain.sums, c.tolerance)) << n;
        EXPECT_EQ(core::SkipAttempts(seed, 1, static_cast<std::uint32_t>(c.rows.size())), plain.seedAfter) << n;
        // The next attempt starts from the plain loop's seed, not from the one under test, so one
        // wrong step is reported at its own attempt and does not spoil those after it.
        seed = plain.seedAfter;
    }
}

INSTANTIATE_TEST_SUITE_P(Rosters, SearchAgainstPlainLoop, testing::ValuesIn(SearchCases()),
                         [](const testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

// The skipped draws stay right far into the sequence and for large pools,
// where the four-at-once guess is used most.
TEST(SearchAttempts, SkippingEqualsDealingOverManyAttempts) {
    for (const int subjects : {1, 2, 5, 6, 7, 60, 600}) {
        const std::vector<PlainRow> rows = Spread(subjects, subjects);
        const MemoryRoster roster = RosterOf(rows);
        core::RosterSnapshot snapshot;
        ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
        // One group is enough, since the group count plays no part in the number of draws, and
        // with a single group there is no pair that could raise a zero divisor.
        const core::SearchSubject subject{&snapshot, 1, 0.05, core::WeightReading::kWholeNumber};
        std::uint32_t dealt = 42;
        // Each deal starts from the seed the last one returned, so an error in any of the 300
        // steps carries through to the single comparison with the skip.
        for (int n = 0; n < 300; ++n) dealt = core::DealAttemptFrom(subject, dealt).seedAfter;
        EXPECT_EQ(core::SkipAttempts(42, 300, static_cast<std::uint32_t>(subjects)), dealt) << subjects;
    }
}

// ---- Zero divisors: the earliest attempt that meets one ---------------------------

TEST(SearchAttempts, EarliestZeroDivisorWinsOnEveryThreadCount) {
    // Two of eight subjects weigh 0: now and then both land in one group of
    // two and its sum is 0.
    const std::vector<PlainRow> rows = Weighted({0, 0, 7, 9, 8, 6, 5, 4});
    // Four groups of two: the partner of one zero weight is one of seven others, so about one
    // attempt in seven puts both zeros together and fails.
    const std::int32_t groups = 4;
    const testing_support::PlainSearchResult plain = PlainSearch(rows, groups, 0.5, 2024, 5000);
    ASSERT_TRUE(plain.errorIndex);
    ASSERT_GT(*plain.errorIndex, 0u);  // not the first attempt: earlier ones are scored
    const MemoryRoster roster = RosterOf(rows);
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
    const core::SearchSubject subject{&snapshot, groups, 0.5, core::WeightReading::kWholeNumber};
    testing_support::ExpectTheLoopsErrorOnEveryThreadCount(subject, 2024, 5000, plain);
}

// ---- The search with the run's inputs ----------------------------------------------

using testing_support::SearchRun;

// The inputs are passed as texts, as a user would type them, so reading and refusing them is part
// of what these tests exercise.
SearchRun RunSearch(const MemoryRoster& roster, const std::string& tolerance, const std::string& total,
                    const std::string& groups, const std::string& attempts, std::uint32_t seed = 0,
                    unsigned threads = 3, const std::atomic<bool>* cancel = nullptr) {
    return testing_support::RunBestOfSearch(roster,
                                            {tolerance, total, groups, attempts, seed, threads, nullptr, cancel});
}

TEST(BestOfSearch, ShowsTheBestAttemptAndLeavesItsResult) {
    const std::vector<PlainRow> rows = Spread(24, 7);
    const MemoryRoster roster = RosterOf(rows);
    const auto plain = PlainSearch(rows, 4, 0.05, 31, 500);
    const SearchRun run = RunSearch(roster, "0.05", "24", "4", "500", 31);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_FALSE(run.error);
    ASSERT_TRUE(run.result);
    // 24 subjects in 4 groups make 6 placements a group, and the table has one column more than
    // that.
    EXPECT_EQ(run.table.colCount, 7);
    EXPECT_EQ(run.seedAfter, plain.seedAfter);  // the random source goes on after the N attempts
    const core::BestOfResult& result = *run.result;
    EXPECT_EQ(result.summary.bestIndex, plain.bestIndex);
    EXPECT_EQ(result.outcome.picks, plain.bestPicks);
    EXPECT_EQ(result.outcome.parameters.seedAtStart, 31u);
    EXPECT_EQ(result.outcome.parameters.seedAtEnd, plain.seedAfter);
    EXPECT_EQ(result.outcome.parameters.attempts, 500);
    // The table holds the best attempt: placement n in group n mod 4.
    for (std::size_t n = 0; n < plain.bestPicks.size(); ++n) {
        // Placements go round the groups in turn: n = 9 lands in group 9 mod 4 + 1 = 2, at
        // position 9 / 4 = 2 counted from 0. Picks are row numbers counted from 1, hence the - 1
        // when the row is looked up.
        const auto group = static_cast<std::int32_t>(n % 4) + 1;
        const auto column = static_cast<std::size_t>(n / 4);
        EXPECT_EQ(run.table.Ids(group).at(column), rows[plain.bestPicks[n] - 1].id);
    }
    EXPECT_TRUE(core::ConfirmBestAttempt(result, roster));
    EXPECT_EQ(core::ConfirmWholeSearch(result, roster, core::SearchControl{}), std::optional<bool>(true));
}

TEST(BestOfSearch, RefusedNChangesNothing) {
    const MemoryRoster roster = RosterOf(Spread(6, 1));
    for (const std::string n : {"0", "-1", "100000001", "abc", ""}) {
        const SearchRun run = RunSearch(roster, "0.05", "6", "2", n, 5);
        EXPECT_EQ(run.messages, std::vector<std::string>{core::kMsgSearchAttemptsRefused}) << n;
        EXPECT_FALSE(run.table.colCount) << n;
        // The refusal comes before any draw, so the random source still stands at the 5 it was
        // given and a later run is not shifted by it.
        EXPECT_EQ(run.seedAfter, 5u) << n;
        EXPECT_FALSE(run.result);
    }
}

TEST(BestOfSearch, RunsChecksComeFirstAfterN) {
    const MemoryRoster roster = RosterOf(Spread(6, 1));
    // N is valid in all three calls, so the outcome comes from the run's own checks. 7 divided by
    // 2 leaves a remainder and gives a message; -2 divides 6 evenly, gets past that check and ends
    // in an error instead.
    EXPECT_EQ(RunSearch(roster, "0.05", "6", "0", "10").messages, std::vector<std::string>{core::kMsgEnterGroupCount});
    EXPECT_EQ(RunSearch(roster, "0.05", "7", "2", "10").messages, std::vector<std::string>{core::kMsgTotalNotMultiple});
    EXPECT_EQ(RunSearch(roster, "0.05", "6", "-2", "10").error, std::string(core::kRangeCheckError));
}

TEST(BestOfSearch, NoneWithinToleranceNamesN) {
    const MemoryRoster roster = RosterOf(Weighted({150, 250, 150, 250, 150, 250}));
    // Three weights of 150 or 250 sum to 450, 550, 650 or 750, and both groups together to 1200,
    // so the closest deal is 550 against 650. That deviates by about 0.18, far over 0.05, whatever
    // the draws are.
    const SearchRun run = RunSearch(roster, "0.05", "6", "2", "1234");
    EXPECT_EQ(run.messages, std::vector<std::string>{core::SearchFoundNoneMessage(1234)});
    EXPECT_EQ(core::SearchFoundNoneMessage(1234),
              "尝试1234次分组，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。");
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.table.Ids(1).size(), 3u);  // the closest attempt is shown
}

TEST(BestOfSearch, ZeroDivisorLeavesThatAttemptsCellsAndDraws) {
    const std::vector<PlainRow> rows = Weighted({0, 0, 7, 9, 8, 6, 5, 4});
    const auto plain = PlainSearch(rows, 4, 0.5, 2024, 5000);
    ASSERT_TRUE(plain.errorIndex);
    const SearchRun run = RunSearch(RosterOf(rows), "0.5", "8", "4", "5000", 2024, 4);
    EXPECT_EQ(run.error, plain.error);
    EXPECT_EQ(run.seedAfter, plain.seedAfter);
    // seeds[n] is the seed attempt n starts from, so the failing attempt can be dealt again alone.
    // With four groups its placements 0 and 4 are the two members of group 1.
    const auto failing = testing_support::PlainDeal(rows, 4, plain.seeds[*plain.errorIndex]);
    EXPECT_EQ(run.table.Ids(1),
              (std::vector<std::string>{rows[failing.picks[0] - 1].id, rows[failing.picks[4] - 1].id}));
    EXPECT_FALSE(run.result);
}

TEST(BestOfSearch, CancelledSearchLeavesNothing) {
    const MemoryRoster roster = RosterOf(Spread(60, 5));
    // Set before the search starts. Unlike a search that finds nothing within the tolerance, which
    // still shows its closest attempt, a cancelled one must leave table, seed and messages
    // untouched.
    std::atomic<bool> cancel{true};
    const SearchRun run = RunSearch(roster, "0.05", "60", "4", "100000", 9, 3, &cancel);
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.table.cells.empty());
    EXPECT_EQ(run.seedAfter, 9u);
    EXPECT_TRUE(run.messages.empty());
}

TEST(BestOfSearch, CancelFromProgressStopsTheSearch) {
    const std::vector<PlainRow> rows = Spread(600, 5);
    const MemoryRoster roster = RosterOf(rows);
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
    const core::SearchSubject subject{&snapshot, 6, 0.05, core::WeightReading::kWholeNumber};
    std::atomic<bool> cancel{false};
    core::SearchControl control;
    control.threads = 2;
    control.cancel = &cancel;
    std::uint64_t lastDone = 0;
    int reports = 0;
    // lastDone and reports are plain variables, so this callback relies on reports never
    // overlapping between threads. Counts may repeat but not go back.
    control.progress = [&](const core::SearchProgress& progress) {
        EXPECT_GE(progress.attemptsDone, lastDone);
        lastDone = progress.attemptsDone;
        if (++reports == 2) cancel = true;
    };
    // Tens of seconds if it were not stopped.
    EXPECT_FALSE(core::SearchAttempts(subject, 1, core::kMaxSearchAttempts, control));
    // Exactly 2: once the callback has set the flag, no further report may arrive.
    EXPECT_EQ(reports, 2);
    EXPECT_GT(lastDone, 0u);
}

// ---- Verification -----------------------------------------------------------------

TEST(BestOfVerification, ForgedResultsAreCaught) {
    const std::vector<PlainRow> rows = Spread(30, 8);
    const MemoryRoster roster = RosterOf(rows);
    const auto plain = PlainSearch(rows, 3, 0.05, 77, 400);
    const SearchRun run = RunSearch(roster, "0.05", "30", "3", "400", 77);
    ASSERT_TRUE(run.result);
    const core::BestOfResult& genuine = *run.result;
    ASSERT_TRUE(core::ConfirmBestAttempt(genuine, roster));

    // Another attempt within the tolerance passed off as the best: dealt alone
    // it is what it claims, only the whole search shows it was not the best.
    std::optional<std::uint32_t> other;
    for (std::uint32_t n = 0; n < 400 && !other; ++n) {
        // Any other attempt within the tolerance will do, even one with the same score: an equal
        // score further on loses to the earlier index, and an earlier attempt must have scored
        // worse.
        if (n == plain.bestIndex) continue;
        const auto attempt = testing_support::PlainDeal(rows, 3, plain.seeds[n]);
        if (testing_support::PlainScore(attempt.sums, 0.05) <= 1) other = n;
    }
    ASSERT_TRUE(other);
    core::BestOfResult forged = genuine;
    const auto attempt = testing_support::PlainDeal(rows, 3, plain.seeds[*other]);
    // Index, seed, score and picks are replaced together so that the forgery agrees with itself;
    // leaving one of them genuine would let the fast check find it.
    forged.summary.bestIndex = *other;
    forged.summary.bestSeed = plain.seeds[*other];
    forged.summary.bestScore = testing_support::PlainScore(attempt.sums, 0.05);
    forged.outcome.picks = attempt.picks;
    EXPECT_TRUE(core::ConfirmBestAttempt(forged, roster));
    EXPECT_EQ(core::ConfirmWholeSearch(forged, roster, core::SearchControl{}), std::optional<bool>(false));

    // Only the index changed: the whole search catches it as well.
    core::BestOfResult indexOnly = genuine;
    // Seed, score and picks stay those of the real best attempt, so only counting the attempts
    // from the start shows that the index is off by one.
    indexOnly.summary.bestIndex += 1;
    EXPECT_EQ(core::ConfirmWholeSearch(indexOnly, roster, core::SearchControl{}), std::optional<bool>(false));

    // Swapped picks fail even the fast check.
    core::BestOfResult swapped = genuine;
    std::swap(swapped.outcome.picks[0], swapped.outcome.picks[1]);
    EXPECT_FALSE(core::ConfirmBestAttempt(swapped, roster));

    // A changed roster no longer gives the recorded attempt.
    std::vector<PlainRow> changedRows = rows;
    // 999 replaces a weight of at most 260, which adds at least 739 to a group of ten and pushes
    // it out of the 5 % that the recorded score claims.
    changedRows[0].weight = "999";
    EXPECT_FALSE(core::ConfirmBestAttempt(genuine, RosterOf(changedRows)));
}

}  // namespace

// ---- Long searches: starts found on every thread ---------------------------------

core::SearchSummary SearchWith(const core::SearchSubject& subject, std::uint32_t seed, std::uint32_t attempts,
                               unsigned threads) {
    core::SearchControl control;
    control.threads = threads;
    // The optional is empty only for a search that was cancelled in these tests, and no cancel
    // flag is set here, so it is dereferenced directly. A zero divisor leaves as an exception for
    // the caller to catch.
    return *core::SearchAttempts(subject, seed, attempts, control);
}

// Searches long enough for small rosters to have their attempts' starts found
// on every thread give the one-thread answer.
TEST(LongSearch, SameAnswerOnEveryThreadCount) {
    struct LongCase {
        int subjects;
        std::int32_t groups;
        std::uint32_t seed;
    };
    // With two subjects in two groups both possible deals have the same score, so all attempts tie
    // and the threads must still agree on the earliest index.
    for (const LongCase& c : {LongCase{2, 2, 3}, LongCase{7, 3, 11}, LongCase{60, 4, 0}, LongCase{96, 8, 77}}) {
        SCOPED_TRACE(std::to_string(c.subjects) + " subjects");
        const std::vector<PlainRow> rows = Spread(c.subjects, c.subjects);
        const MemoryRoster roster = RosterOf(rows);
        core::RosterSnapshot snapshot;
        ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
        const core::SearchSubject subject{&snapshot, c.groups, 0.02, core::WeightReading::kWholeNumber};
        constexpr std::uint32_t kAttempts = 240000;
        const core::SearchSummary one = SearchWith(subject, c.seed, kAttempts, 1);
        EXPECT_EQ(one.seedAfter, core::SkipAttempts(c.seed, kAttempts, static_cast<std::uint32_t>(c.subjects)));
        for (const unsigned threads : {2u, 3u, 4u, 7u}) {
            const core::SearchSummary many = SearchWith(subject, c.seed, kAttempts, threads);
            EXPECT_EQ(many.bestIndex, one.bestIndex) << threads;
            EXPECT_EQ(many.bestSeed, one.bestSeed) << threads;
            EXPECT_EQ(many.bestScore, one.bestScore) << threads;
            EXPECT_EQ(many.withinTolerance, one.withinTolerance) << threads;
            EXPECT_EQ(many.seedAfter, one.seedAfter) << threads;
            // The total shows that each boundary between threads was handled once: a lost or
            // repeated attempt would change it even where the best attempt stayed the same.
            EXPECT_EQ(many.histogram.Total(), kAttempts) << threads;
            EXPECT_EQ(many.histogram.Quantile(0.01).lower, one.histogram.Quantile(0.01).lower) << threads;
        }
    }
}

// Five subjects of fifty weigh 0: a group of five gets all of them about once
// in 200,000 attempts, far into a long search.
TEST(LongSearch, LateZeroDivisorIsTheEarliestOnEveryThreadCount) {
    std::vector<int> weights(50, 200);
    // Zeros go to positions 0, 9, 18, 27 and 36. The other weights are 200, so a group of five
    // sums to 0 only when it holds all five of them.
    for (int i = 0; i < 5; ++i) weights[static_cast<std::size_t>(i * 9)] = 0;
    const std::vector<PlainRow> rows = Weighted(weights);
    const MemoryRoster roster = RosterOf(rows);
    core::RosterSnapshot snapshot;
    ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
    const core::SearchSubject subject{&snapshot, 10, 0.5, core::WeightReading::kWholeNumber};
    int raised = 0;
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        // Stays empty when the 400000 attempts meet no zero divisor; the other thread counts must
        // then raise nothing either.
        std::optional<std::uint32_t> oneIndex;
        try {
            SearchWith(subject, seed, 400000, 1);
        } catch (const core::SearchAttemptError& failed) {
            oneIndex = failed.index;
            ++raised;
        }
        for (const unsigned threads : {2u, 4u, 7u}) {
            std::optional<std::uint32_t> index;
            try {
                SearchWith(subject, seed, 400000, threads);
            } catch (const core::SearchAttemptError& failed) {
                index = failed.index;
            }
            EXPECT_EQ(index, oneIndex) << "seed " << seed << ", " << threads << " threads";
        }
    }
    // Guards against a test that proves nothing: if no seed led to an error, every comparison
    // above would be between two empty values.
    EXPECT_GT(raised, 0);
}

// Rosters too large for rounds: every block's start found by replaying the
// draws ahead of the dealing, blocks shrinking towards the end. Block edges
// then fall at different attempts for every thread count; the answer must not move.
TEST(LongSearch, LargeRostersGiveTheSameAnswerOnEveryThreadCount) {
    struct LargeCase {
        int subjects;
        std::int32_t groups;
        std::uint32_t seed;
        std::uint32_t attempts;
    };
    // Attempts fall as rosters grow, which keeps each case between about 1.8 and 3 million
    // placements. 97 subjects in 4 groups also leave one group a member larger than the rest.
    for (const LargeCase& c : {LargeCase{97, 4, 5, 30000}, LargeCase{600, 6, 0, 3000}, LargeCase{6000, 10, 9, 300}}) {
        SCOPED_TRACE(std::to_string(c.subjects) + " subjects");
        const std::vector<PlainRow> rows = Spread(c.subjects, c.subjects);
        const MemoryRoster roster = RosterOf(rows);
        core::RosterSnapshot snapshot;
        ASSERT_TRUE(snapshot.ReadChecked(roster, core::RunSinks{}));
        const core::SearchSubject subject{&snapshot, c.groups, 0.02, core::WeightReading::kWholeNumber};
        const core::SearchSummary one = SearchWith(subject, c.seed, c.attempts, 1);
        EXPECT_EQ(one.seedAfter, core::SkipAttempts(c.seed, c.attempts, static_cast<std::uint32_t>(c.subjects)));
        for (const unsigned threads : {2u, 3u, 8u, 15u}) {
            const core::SearchSummary many = SearchWith(subject, c.seed, c.attempts, threads);
            EXPECT_EQ(many.bestIndex, one.bestIndex) << threads;
            EXPECT_EQ(many.bestSeed, one.bestSeed) << threads;
            EXPECT_EQ(many.bestScore, one.bestScore) << threads;
            EXPECT_EQ(many.withinTolerance, one.withinTolerance) << threads;
            EXPECT_EQ(many.seedAfter, one.seedAfter) << threads;
            // The histograms are compared whole, which is stricter than the total and single
            // quantile compared for the smaller rosters.
            EXPECT_TRUE(many.histogram == one.histogram) << threads;
        }
    }
}

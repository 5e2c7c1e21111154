// The best-of search with a design: strata dealt from their own pools, every
// measure (and, balanced within strata, every stratum's sums) scored, held
// equal to a plain loop over attempts on every thread count.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/best_of_search.h"
#include "core/design.h"
#include "core/design_messages.h"
#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "tests/support/plain_designed_best_of.h"
#include "tests/support/recording_run.h"
#include "tests/support/search_against_loop.h"
#include "tests/support/search_run.h"

namespace {

using core::ColumnRole;
using core::Design;
using core::MemoryRoster;
using core::WeightReading;

// Columns: 编号, 体重, 性别 (F/M), 笼 (cage A/B), 瘤体积 (decimal), 摄食量 (whole).
MemoryRoster Rats(int subjects, std::uint32_t seed, bool withZeroIntake = false) {
    std::vector<core::RosterRow> rows;
    // The state is unsigned 32-bit, so its overflow wraps by definition and one seed gives the
    // same draws on any platform.
    std::uint32_t x = seed;
    // One step of a linear congruential generator. The draw comes from the upper 16 bits, whose
    // period is longer than that of the low ones, so below must be at least 1 and at most 65536.
    // With seed 0 the first state is 12345 and the draw is 0.
    auto next = [&x](std::uint32_t below) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % below;
    };
    for (int s = 1; s <= subjects; ++s) {
        core::RosterRow row{"R" + std::to_string(s), std::to_string(180 + next(81))};
        // Odd subjects are 雌 and even ones 雄, so an even count gives two strata of equal size.
        // Later tests read the sex back from the number in the id.
        row.further.push_back(s % 2 ? "雌" : "雄");
        // Crossed with the sex, the cages repeat every four rats: 1 is 雌 in A, 2 雄 in B, 3 雌 in B,
        // 4 雄 in A. A count divisible by four thus gives four equal strata.
        row.further.push_back(s % 4 < 2 ? " A" : "B ");  // trimmed: two cages
        // Volumes run from 100.0 to 499.9, so no sum of them is 0.
        row.further.push_back(std::to_string(100 + next(400)) + "." + std::to_string(next(10)));
        // With zeros asked for, rats 1 and 2 eat 0, which puts at least one zero in each sex, and
        // the others eat 0 to 2. Otherwise the intake is 15 to 24 and cannot sum to 0.
        row.further.push_back(withZeroIntake && s <= 2 ? "0"
                                                       : std::to_string(withZeroIntake ? next(3) : 15 + next(10)));
        rows.push_back(std::move(row));
    }
    return MemoryRoster(rows);
}

// A flag that is false turns its column into a note rather than dropping it, so the four columns
// stay in the order of the cells Rats pushes into further. The tolerance texts are set either way;
// Subject reads them in the same column order.
Design RatDesign(bool sex, bool cage, bool volume, bool intake, bool within) {
    Design design;
    design.columns = {
        {"性别", sex ? ColumnRole::kStratum : ColumnRole::kNote, "", WeightReading::kDecimal},
        {"笼", cage ? ColumnRole::kStratum : ColumnRole::kNote, "", WeightReading::kDecimal},
        {"瘤体积", volume ? ColumnRole::kMeasure : ColumnRole::kNote, "0.05", WeightReading::kDecimal},
        {"摄食量", intake ? ColumnRole::kMeasure : ColumnRole::kNote, "0.1", WeightReading::kWholeNumber},
    };
    design.balanceWithinStrata = within;
    return design;
}

// The search's subject for a roster and design, read as the search reads them.
struct Subject {
    // These members point at one another: subject holds the addresses of snapshot and design, and
    // design that of reading. A Subject must therefore stay where it was built and outlive
    // whatever uses its subject; a copy would still point into the first one.
    core::RosterSnapshot snapshot;
    core::DesignReading reading;
    core::SearchDesign design;
    core::SearchSubject subject;

    // The steps build on each other: the snapshot is read first, the design's cells are read
    // against it, and the split is checked on the finished reading. The checks are EXPECT because
    // googletest's fatal assertions return from the function, which a constructor does not allow;
    // a failed step is recorded and building goes on.
    Subject(const MemoryRoster& roster, const Design& d, std::int32_t groups, double tolerance) {
        const core::RunSinks silent{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
        EXPECT_TRUE(snapshot.ReadChecked(roster, silent));
        if (d.weights == WeightReading::kDecimal) {
            EXPECT_TRUE(snapshot.ReadDecimalWeights(silent));
        }
        const std::vector<double> measures = core::ReadMeasureTolerances(d);
        EXPECT_TRUE(core::ReadDesignCells(d, roster, snapshot, measures, silent, reading));
        EXPECT_TRUE(core::CheckStrataSplit(reading, groups, silent));
        design.reading = &reading;
        // The weight's tolerance takes index 0 and the measures follow in column order. With both
        // measures at a weight tolerance of 0.05 the list is 0.05, 0.05, 0.1.
        design.tolerances.push_back(tolerance);
        design.tolerances.insert(design.tolerances.end(), measures.begin(), measures.end());
        // Balancing within strata needs strata: the measuresOnly case asks for it without any, and
        // it is switched off here.
        design.withinStrata = d.balanceWithinStrata && !reading.strata.empty();
        subject = core::SearchSubject{&snapshot, groups, tolerance, d.weights, &design};
    }
};

struct DesignCase {
    // Used as the googletest parameter name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    // Must split evenly in each stratum: 48 rats by sex and cage are four strata of 12, three per
    // stratum in each of 4 groups.
    int subjects;
    std::int32_t groups;
    Design design;
    double tolerance;
    std::uint32_t seed;
    std::uint32_t attempts;
};

std::vector<DesignCase> DesignCases() {
    // Only the reading changes here: Rats still writes whole numbers as weights, and they are read
    // as decimals.
    Design decimalWeights = RatDesign(true, false, true, false, false);
    decimalWeights.weights = WeightReading::kDecimal;
    return {
        {"sexOnWeight", 40, 4, RatDesign(true, false, false, false, false), 0.02, 0, 300},
        {"sexTwoMeasures", 40, 4, RatDesign(true, false, true, true, false), 0.05, 7, 300},
        {"sexTwoMeasuresWithin", 40, 4, RatDesign(true, false, true, true, true), 0.05, 11, 300},
        {"sexAndCageWithin", 48, 4, RatDesign(true, true, true, false, true), 0.1, 99, 200},
        {"measuresOnly", 30, 3, RatDesign(false, false, true, true, true), 0.03, 5, 250},
        {"decimalWeights", 24, 2, decimalWeights, 0.02, 0xDEADBEEF, 200},
        {"oneGroupWithin", 12, 1, RatDesign(true, true, true, true, true), 0.05, 3, 40},
        {"bigStrata", 200, 10, RatDesign(true, false, true, true, false), 0.05, 1, 60},
        // The roster's volumes add up beyond 2^17, one group's stay below: the side-by-side sums.
        {"sixHundredWithin", 600, 6, RatDesign(true, false, true, true, true), 0.05, 2, 12},
    };
}

class DesignedSearchAgainstPlainLoop : public testing::TestWithParam<DesignCase> {};

TEST_P(DesignedSearchAgainstPlainLoop, SameBestForEveryThreadCount) {
    const DesignCase& c = GetParam();
    // The count doubles as the roster's seed, so each size has its own data, the same on each run.
    const MemoryRoster roster = Rats(c.subjects, static_cast<std::uint32_t>(c.subjects));
    const testing_support::PlainDesignedLoop loop(roster, c.design, c.groups, c.tolerance);
    const testing_support::PlainSearchResult plain = loop.Search(c.seed, c.attempts);
    // Fatal, since the comparisons below need a best attempt and the seeds of a search that ran to
    // its end.
    ASSERT_FALSE(plain.errorIndex);
    const Subject s(roster, c.design, c.groups, c.tolerance);
    testing_support::ExpectTheLoopsBestOnEveryThreadCount(s.subject, c.seed, c.attempts, plain);
    // Skipping must move the seed exactly as far as dealing the same number of attempts does, or a
    // search resumed from it would drift.
    EXPECT_EQ(core::SkipAttempts(c.seed, c.attempts, s.subject), plain.seedAfter);
    // Each attempt dealt alone from its seed is the loop's attempt.
    for (std::uint32_t n = 0; n < std::min<std::uint32_t>(c.attempts, 30); ++n) {
        // seeds[n] is the seed attempt n starts from, counted from 0, so a single attempt can be
        // dealt without those before it.
        const std::uint32_t seed = plain.seeds[n];
        const testing_support::PlainDesignedAttempt attempt = loop.Deal(seed);
        const core::DealtAttempt dealt = core::DealAttemptFrom(s.subject, seed);
        EXPECT_EQ(dealt.picks, attempt.picks) << n;
        EXPECT_EQ(dealt.seedAfter, attempt.seedAfter) << n;
        // Exact equality on purpose: a sum added or rounded in another way shows up as a different
        // score, which a near comparison would hide.
        EXPECT_EQ(dealt.score, loop.Score(attempt)) << n;
        EXPECT_EQ(core::SkipAttempts(seed, 1, s.subject), attempt.seedAfter) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignedSearchAgainstPlainLoop, testing::ValuesIn(DesignCases()),
                         [](const testing::TestParamInfo<DesignCase>& param) { return param.param.name; });

// Every quantity counts: with equal weights the score is the measure's, and
// balanced within strata a stratum's sums can score above the whole's.
TEST(DesignedSearch, EveryMeasureAndStratumCountsInTheScore) {
    struct ScoreCase {
        std::string name;
        Design design;
    };
    const std::vector<ScoreCase> cases = {
        {"measure", RatDesign(true, false, true, false, false)},
        {"measureWithin", RatDesign(true, false, true, false, true)},
        {"intakeWithin", RatDesign(true, true, false, true, true)},
    };
    std::vector<core::RosterRow> rows;
    const MemoryRoster rats = Rats(32, 4);
    // Row 0 is the header, so the subjects start at 1.
    for (std::int32_t r = 1; r < rats.RowCount(); ++r) {
        // Groups are of equal size, so 8 rats of 200 make 1600 in each of the 4 groups and each
        // ratio is exactly 1.
        core::RosterRow row{rats.Cell(0, r), "200"};  // every weight equal: the weight scores 0
        // Columns 0 and 1 are the id and the weight; 2 to 5 are the four cells of further.
        for (std::int32_t col = 2; col < 6; ++col) row.further.push_back(rats.Cell(col, r));
        rows.push_back(std::move(row));
    }
    const MemoryRoster roster(rows);
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::PlainDesignedLoop loop(roster, c.design, 4, 0.05);
        const Subject s(roster, c.design, 4, 0.05);
        std::uint32_t seed = 17;
        for (int n = 0; n < 20; ++n) {
            const auto attempt = loop.Deal(seed);
            const core::DealtAttempt dealt = core::DealAttemptFrom(s.subject, seed);
            EXPECT_GT(dealt.score, 0);  // the weight alone would score 0
            EXPECT_EQ(dealt.score, loop.Score(attempt));
            // The next attempt starts where this one left the seed, as in a search.
            seed = attempt.seedAfter;
        }
    }
    // Within strata the stratum's sums raise the score above the whole's.
    const testing_support::PlainDesignedLoop whole(roster, RatDesign(true, false, true, false, false), 4, 0.05);
    // Has the same strata as whole, so one seed deals the same groups for both and only the
    // scoring differs.
    const Subject within(roster, RatDesign(true, false, true, false, true), 4, 0.05);
    int higher = 0;
    std::uint32_t seed = 17;
    for (int n = 0; n < 20; ++n) {
        const auto attempt = whole.Deal(seed);
        const core::Extended score = core::DealAttemptFrom(within.subject, seed).score;
        // Balancing within strata adds quantities to those of the whole, which can raise the
        // largest but not lower it.
        EXPECT_GE(score, whole.Score(attempt));
        higher += score > whole.Score(attempt);
        seed = attempt.seedAfter;
    }
    // Without this the loop would also pass if the strata's sums were ignored, since the two
    // scores would then be equal.
    EXPECT_GT(higher, 0);
}

// A measure summing to 0 in a group, or in a stratum's group, raises at the
// earliest attempt that meets it, whatever the thread count.
TEST(DesignedSearch, EarliestZeroDivisorWinsOnEveryThreadCount) {
    const MemoryRoster roster = Rats(16, 21, true);  // intake 0, 1 or 2
    // Sixteen rats in 4 groups put two of each sex in a group. Within strata two zeros of one sex
    // are enough for a sum of 0; over the whole all four rats must have eaten 0.
    for (const bool within : {false, true}) {
        SCOPED_TRACE(within ? "within strata" : "whole");
        const Design design = RatDesign(true, false, false, true, within);
        const testing_support::PlainDesignedLoop loop(roster, design, 4, 0.5);
        const testing_support::PlainSearchResult plain = loop.Search(2024, 3000);
        // Makes sure the data does meet a zero divisor within the 3000 attempts; otherwise there
        // would be no error to compare.
        ASSERT_TRUE(plain.errorIndex);
        const Subject s(roster, design, 4, 0.5);
        testing_support::ExpectTheLoopsErrorOnEveryThreadCount(s.subject, 2024, 3000, plain);
    }
}

// Long enough for the rounds of stretches found on every thread.
TEST(DesignedSearch, LongSearchSameAnswerOnEveryThreadCount) {
    const MemoryRoster roster = Rats(48, 3);  // four strata of 12
    const Design design = RatDesign(true, true, true, true, true);
    const Subject s(roster, design, 4, 0.05);
    core::SearchControl one;
    // The single-threaded answer is the reference here, in place of the plain loop.
    one.threads = 1;
    const auto expected = core::SearchAttempts(s.subject, 5, 240000, one);
    ASSERT_TRUE(expected);
    // Ties the reference's final seed to a second way of reaching it.
    EXPECT_EQ(expected->seedAfter, core::SkipAttempts(5, 240000, s.subject));
    // Seven does not divide 240000, so at that count the attempts cannot be shared out equally.
    for (const unsigned threads : {2u, 3u, 4u, 7u}) {
        core::SearchControl control;
        control.threads = threads;
        const auto summary = core::SearchAttempts(s.subject, 5, 240000, control);
        ASSERT_TRUE(summary);
        // The index is compared as well as the score, so attempts that tie must be settled the
        // same way on each thread count.
        EXPECT_EQ(summary->bestIndex, expected->bestIndex) << threads;
        EXPECT_EQ(summary->bestScore, expected->bestScore) << threads;
        EXPECT_EQ(summary->withinTolerance, expected->withinTolerance) << threads;
        EXPECT_EQ(summary->seedAfter, expected->seedAfter) << threads;
    }
}

// ---- With the run's inputs -------------------------------------------------------

using DesignedSearchRun = testing_support::SearchRun;

// Hands over the inputs as text, as a run takes them. The subject count is one less than the rows
// because of the header. The weight's tolerance is fixed at 0.05, so a plain loop compared with
// this must use 0.05 too.
DesignedSearchRun RunSearch(const MemoryRoster& roster, const Design* design, const std::string& groups,
                            const std::string& attempts, std::uint32_t seed,
                            const std::atomic<bool>* cancel = nullptr) {
    return testing_support::RunBestOfSearch(
        roster, {"0.05", std::to_string(roster.RowCount() - 1), groups, attempts, seed, 3, design, cancel});
}

TEST(DesignedBestOfSearch, TypedSeedStrataByStrataAndVerification) {
    const MemoryRoster roster = Rats(40, 40);
    Design design = RatDesign(true, false, true, true, false);
    // Differs from the source's 9, so a search that started from the wrong one would give itself
    // away.
    design.seed = core::SeedChoice{core::SeedSource::kTyped, 4242};
    const DesignedSearchRun run = RunSearch(roster, &design, "4", "2000", 9);
    // messages[0] is evaluated only when the assertion fails, and then there is at least one
    // message.
    ASSERT_TRUE(run.messages.empty()) << run.messages[0];
    ASSERT_TRUE(run.result);
    const testing_support::PlainDesignedLoop loop(roster, design, 4, 0.05);
    const auto plain = loop.Search(4242, 2000);  // from the typed seed, not the source's 9
    const core::BestOfResult& result = *run.result;
    EXPECT_EQ(result.summary.bestIndex, plain.bestIndex);
    EXPECT_EQ(result.summary.bestScore, plain.bestScore);
    EXPECT_EQ(result.outcome.picks, plain.bestPicks);
    EXPECT_EQ(result.outcome.parameters.seedAtStart, 4242u);
    // The random source ends where the typed seed's attempts end, not where its own 9 would have
    // led.
    EXPECT_EQ(run.seedAfter, plain.seedAfter);
    ASSERT_TRUE(result.outcome.design);
    EXPECT_EQ(result.outcome.design->seed, 4242u);
    EXPECT_EQ(result.outcome.design->strata.size(), 2u);
    EXPECT_EQ(result.outcome.design->measures.size(), 2u);
    // Each group's members stratum by stratum: five 雌 (odd rows), then five 雄.
    for (std::int32_t group = 1; group <= 4; ++group) {
        const std::vector<std::string> ids = run.table.Ids(group);
        ASSERT_EQ(ids.size(), 10u);
        for (std::size_t m = 0; m < ids.size(); ++m) {
            // The id is R and the row number: R17 gives 17, which is odd and so 雌.
            const int row = std::stoi(ids[m].substr(1));
            EXPECT_EQ(row % 2 == 1, m < 5) << ids[m];
        }
    }
    // The result keeps enough to be checked against the roster afterwards: first the best attempt
    // alone, then the search as a whole.
    EXPECT_TRUE(core::ConfirmBestAttempt(result, roster));
    EXPECT_EQ(core::ConfirmWholeSearch(result, roster, core::SearchControl{}), std::optional<bool>(true));
    // Another attempt claimed as the best is caught by the full check.
    core::BestOfResult forged = result;
    // Picks an index that is surely not the best one: 1 if the best is 0, else 0.
    forged.summary.bestIndex = plain.bestIndex == 0 ? 1 : 0;
    // The seed is changed along with the index, so the two agree with each other and only a
    // comparison with the other attempts can tell.
    forged.summary.bestSeed = plain.seeds[forged.summary.bestIndex];
    EXPECT_EQ(core::ConfirmWholeSearch(forged, roster, core::SearchControl{}), std::optional<bool>(false));
    // A changed measure cell no longer gives the recorded best attempt's score.
    std::vector<core::RosterRow> edited = roster.Rows();
    // Picks count subjects from 1 while Rows() counts from 0 without the header. further[2] is the
    // volume, and 999.9 lies above the 499.9 Rats can reach, so the cell does change.
    edited[plain.bestPicks[0] - 1].further[2] = "999.9";
    EXPECT_FALSE(core::ConfirmBestAttempt(result, MemoryRoster(edited)));
}

TEST(DesignedBestOfSearch, DesignChecksComeBeforeAnyDraw) {
    // 36 divides by 4 but 18 does not, so only the check on strata can refuse this run.
    const MemoryRoster roster = Rats(36, 1);
    const Design design = RatDesign(true, false, true, false, false);
    // 18 of each sex cannot be split into 4 groups.
    const DesignedSearchRun run = RunSearch(roster, &design, "4", "40", 9);
    // Both sexes have 18, yet only the first stratum that fails is reported.
    EXPECT_EQ(run.messages, std::vector<std::string>{core::StratumNotDivisibleMessage({"雌"}, 18)});
    EXPECT_EQ(run.seedAfter, 9u);
    EXPECT_TRUE(run.table.cells.empty());
    EXPECT_FALSE(run.result);
}

TEST(DesignedBestOfSearch, PlainDesignIsTheSearchWithout) {
    const MemoryRoster roster = Rats(24, 2);
    // Balance within strata is asked for, but with notes alone there is nothing to stratify or
    // measure, and the result carries no design.
    const Design plain = RatDesign(false, false, false, false, true);  // notes only
    const DesignedSearchRun with = RunSearch(roster, &plain, "4", "300", 77);
    const DesignedSearchRun without = RunSearch(roster, nullptr, "4", "300", 77);
    ASSERT_TRUE(with.result && without.result);
    EXPECT_EQ(with.result->summary.bestIndex, without.result->summary.bestIndex);
    EXPECT_EQ(with.result->outcome.picks, without.result->outcome.picks);
    EXPECT_FALSE(with.result->outcome.design);
    // Equal seeds afterwards show that the design cost no extra draws.
    EXPECT_EQ(with.seedAfter, without.seedAfter);
}

TEST(DesignedBestOfSearch, CancelledSearchLeavesTheRandomSourceAsItWas) {
    const MemoryRoster roster = Rats(40, 1);
    Design design = RatDesign(true, false, true, true, false);
    design.seed = core::SeedChoice{core::SeedSource::kTyped, 4242};
    // Set before the run starts, so the search finds itself cancelled from the outset.
    std::atomic<bool> cancel{true};
    const DesignedSearchRun run = RunSearch(roster, &design, "4", "100000", 9, &cancel);
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.table.cells.empty());
    // Neither the typed 4242 nor any attempt's seed may reach the source when no result is given.
    EXPECT_EQ(run.seedAfter, 9u);
}

}  // namespace

namespace {

// Sums a double addition would round otherwise than the extended addition
// stored back: 2^53 + (1 + 2^-52) is 2^53 + 2 as a double but 2^53 + 1 in
// extended precision, which then rounds to the even 2^53. Every attempt's
// score must be the extended one's, as the run adds.
TEST(DesignedSearch, SumsAreTheExtendedAdditionsEvenWhereADoubleWouldRoundOtherwise) {
    std::vector<core::RosterRow> rows;
    // 9007199254740992 is 2^53, and 1.0000000000000002 reads as 1 + 2^-52, the next double above
    // 1. Each stands twice, so that many deals bring one of each together in a group of three.
    const std::vector<std::string> volumes = {
        "9007199254740992", "1.0000000000000002", "9007199254740992", "1.0000000000000002", "3", "5"};
    for (std::size_t r = 0; r < volumes.size(); ++r) {
        // Equal weights score 0, which leaves the score to the volumes' sums alone.
        rows.push_back({"R" + std::to_string(r + 1), "100", {"雌", "", volumes[r], "1"}});
    }
    const MemoryRoster roster(rows);
    const Design design = RatDesign(false, false, true, false, false);
    const testing_support::PlainDesignedLoop loop(roster, design, 2, 0.05);
    const Subject s(roster, design, 2, 0.05);
    std::uint32_t seed = 1;
    // Many deals are needed because rounding depends on which volumes meet in a group and in what
    // order they are added.
    for (int n = 0; n < 40; ++n) {
        const auto attempt = loop.Deal(seed);
        EXPECT_EQ(core::DealAttemptFrom(s.subject, seed).score, loop.Score(attempt)) << n;
        seed = attempt.seedAfter;
    }
}

}  // namespace

namespace {

// A run at the limit keeps the first attempt with the smallest distance: the
// largest, over the weight and each measure, of its neighbouring groups'
// largest deviation over the tolerance. Four groups, so that the failed
// test's later pairs matter; held to the plain loop's attempts.
TEST(DesignClosestAttempt, FourGroupsKeepTheFirstAttemptThatCameClosest) {
    std::vector<core::RosterRow> rows;
    // Even indexes are 雄 at 150 and odd ones 雌 at 250, but for one of 260. Each group gets one of
    // each sex, so three groups weigh 400 and one 410. Whichever group that is, some pair deviates
    // by at least 1 - 400/410, about 0.024. That is over the tolerance of 0.01, so no attempt can
    // pass and the run must reach its limit.
    const std::vector<int> weights = {150, 250, 150, 250, 150, 250, 150, 260};
    for (std::size_t r = 0; r < weights.size(); ++r) {
        rows.push_back({"R" + std::to_string(r + 1),
                        std::to_string(weights[r]),
                        {r % 2 ? "雌" : "雄", "", std::to_string(10 + 7 * r) + ".5", "1"}});
    }
    const MemoryRoster roster(rows);
    const Design design = RatDesign(true, false, true, false, false);  // two strata of four, the volume measured
    // Filled by the run through the pointer in options, so it must outlive the call; still empty
    // afterwards would mean the limit was not reached.
    std::optional<core::ClosestAttempt> closest;
    core::RunOptions options;
    options.design = &design;
    options.closestAtLimit = &closest;
    testing_support::RecordingTable table;
    core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    // The same seed as the plain loop below starts from; the two must change together.
    core::RandomSource random(3);
    core::GroupingRun("0.01", "8", "4", roster, table, sinks, random, options);
    ASSERT_TRUE(closest);

    const testing_support::PlainDesignedLoop loop(roster, design, 4, 0.01);
    // In the order of attempt.sums: the weight as passed to the run, then the volume's 0.05 from
    // RatDesign.
    const std::vector<double> tolerances{0.01, 0.05};
    core::Extended best = 0;
    std::int32_t bestAttempt = 0;
    std::uint32_t seed = 3;
    // Counted from 1, like the attempt the run reports. The run gives up only once the failures
    // exceed kMaxFailedAttempts, hence the one attempt more.
    for (std::int32_t n = 1; n <= core::kMaxFailedAttempts + 1; ++n) {
        const auto attempt = loop.Deal(seed);
        seed = attempt.seedAfter;
        core::Extended distance = 0;
        for (std::size_t q = 0; q < tolerances.size(); ++q) {
            core::Extended largest = 0;
            // Four groups make three neighbouring pairs: 1 with 2, 2 with 3, 3 with 4.
            for (std::size_t p = 0; p + 1 < 4; ++p) {
                // The sums are taken as doubles and only the division is extended. The order
                // matters: 410 over 400 deviates by 0.025, 400 over 410 by about 0.0244.
                const double dividend = attempt.sums[q][p], divisor = attempt.sums[q][p + 1];
                largest = std::max(largest, std::fabs(1.0L - static_cast<core::Extended>(dividend) / divisor));
            }
            // Dividing by the tolerance puts weight and volume on one scale, where 1 is just at
            // the tolerance: a deviation of 0.025 against 0.01 is a distance of 2.5.
            distance = std::max(distance, largest / static_cast<core::Extended>(tolerances[q]));
        }
        // The strict comparison keeps the earliest of equal distances, and bestAttempt at 0 lets
        // the first attempt in whatever its distance.
        if (bestAttempt == 0 || distance < best) {
            best = distance;
            bestAttempt = n;
        }
    }
    EXPECT_EQ(closest->attempt, bestAttempt);
    // Narrowed only here, after the comparisons in extended precision, to match the double the run
    // stores.
    EXPECT_EQ(closest->distance, static_cast<double>(best));
}

}  // namespace

// What a run leaves for its figures and record, and the run with the stricter test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/grouping_run.h"
#include "tests/support/recording_run.h"

namespace {

using core::BalanceRule;
using core::MemoryRoster;
using testing_support::NumberedRoster;
using testing_support::RecordGroupingRun;
using testing_support::RecordGroupingRunWith;
using testing_support::SeedAfterDraws;
using Texts = std::vector<std::string>;
using Rows = std::vector<std::uint32_t>;

const std::string kLimitMessage = std::string("message: ") + core::kMsgTooManyAttempts;

TEST(RunOutcome, FirstWorkedRun) {
    const auto roster = NumberedRoster({"180", "220", "200", "200", "210", "190"});
    const auto result = RecordGroupingRunWith({"0.05", "6", "2"}, roster, BalanceRule::kNeighbouringGroups);
    ASSERT_TRUE(result.outcome);
    const core::GroupingOutcome& o = *result.outcome;
    EXPECT_EQ(o.parameters.toleranceText, "0.05");
    EXPECT_EQ(o.parameters.totalText, "6");
    EXPECT_EQ(o.parameters.groupCountText, "2");
    EXPECT_EQ(o.parameters.tolerance, 0.05);
    EXPECT_EQ(o.parameters.total, 6);
    EXPECT_EQ(o.parameters.groupCount, 2);
    EXPECT_EQ(o.parameters.rule, BalanceRule::kNeighbouringGroups);
    EXPECT_EQ(o.parameters.attempts, 1);
    EXPECT_EQ(o.parameters.failures, 0);
    EXPECT_EQ(o.parameters.seedAtStart, 0u);
    EXPECT_EQ(o.parameters.seedAtEnd, SeedAfterDraws(0, 14));
    // Dealing order: group 1 receives 6, 2, 3 and group 2 receives 1, 4, 5.
    EXPECT_EQ(o.picks, (Rows{6, 1, 2, 4, 3, 5}));
    ASSERT_EQ(o.roster.size(), 6u);
    EXPECT_EQ(o.roster[5].texts.id, "6");
    EXPECT_EQ(o.roster[5].texts.weight, "190");
    EXPECT_EQ(o.roster[5].weight, 190);
    EXPECT_EQ(o.roster[5].countedRow, 6u);
}

TEST(RunOutcome, CountsTheFailedAttemptsAndStartsFromTheRunsSeed) {
    const auto roster = NumberedRoster({"190", "230", "210", "190", "180", "200"});
    const std::uint32_t seed = 0;
    const auto result = RecordGroupingRunWith({"0.05", "6", "2"}, roster, BalanceRule::kNeighbouringGroups, seed);
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(result.outcome->parameters.attempts, 2);
    EXPECT_EQ(result.outcome->parameters.failures, 1);
    EXPECT_EQ(result.outcome->picks, (Rows{2, 6, 1, 5, 4, 3}));
    EXPECT_EQ(result.outcome->parameters.seedAtEnd, SeedAfterDraws(0, 22));

    const auto later = RecordGroupingRunWith({"0.05", "6", "2"}, roster, BalanceRule::kNeighbouringGroups, 12345u);
    ASSERT_TRUE(later.outcome);
    EXPECT_EQ(later.outcome->parameters.seedAtStart, 12345u);
    EXPECT_EQ(later.outcome->parameters.seedAtEnd, later.run.seedAfter);
}

TEST(RunOutcome, RowReadingsKeepTextsExactlyAndNameTheCountedRow) {
    const MemoryRoster roster({{"A", "100"}, {"B", " 120"}, {"A", "140"}, {"C", "25kg"}});
    const auto result = RecordGroupingRunWith({"1", "4", "2"}, roster, BalanceRule::kNeighbouringGroups);
    ASSERT_TRUE(result.outcome);
    const auto& rows = result.outcome->roster;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].texts.weight, " 120");
    EXPECT_EQ(rows[1].weightErrorPos, 0);
    EXPECT_EQ(rows[2].countedRow, 1u);  // the second "A" shows and counts row 1
    EXPECT_EQ(rows[2].weight, 140);     // its own reading is kept beside
    EXPECT_EQ(rows[3].weight, 25);
    EXPECT_EQ(rows[3].weightErrorPos, 3);
}

// Runs that end with a message or an error leave no outcome, and an outcome
// left from an earlier run is cleared.
TEST(RunOutcome, NoneAfterAMessageOrAnError) {
    struct Case {
        testing_support::RunInputs inputs;
        std::vector<std::string> weights;
    };
    const Case cases[] = {
        {{"0.05", "2", "0"}, {"10", "10"}},  // enter the group count
        {{"0.05", "3", "2"}, {"10", "10"}},  // not a multiple
        {{"0.05", "2", "2"}, {"10", ""}},    // empty weight
        {{"0", "2", "2"}, {"1", "2"}},       // limit of failures
        {{"0.05", "2", "2"}, {"0", "0"}},    // 0 / 0
        {{"0.05", "2", "-2"}, {"1", "1"}},   // range check
    };
    for (const Case& c : cases) {
        std::optional<core::GroupingOutcome> outcome = core::GroupingOutcome{};
        const core::RunOptions options{BalanceRule::kNeighbouringGroups, &outcome};
        core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
        testing_support::RecordingTable table;
        core::RandomSource random(0);
        try {
            core::GroupingRun(c.inputs.tolerance, c.inputs.total, c.inputs.groupCount, NumberedRoster(c.weights), table,
                              sinks, random, options);
        } catch (const core::RunError&) {}
        EXPECT_FALSE(outcome) << c.inputs.tolerance << " " << c.inputs.total << " " << c.inputs.groupCount;
    }
}

// 100, 96 and 92 land in groups 1, 2 and 3 on the first attempt from seed 0.
const MemoryRoster kHundredNinetySixNinetyTwo = NumberedRoster({"92", "96", "100"});

TEST(StricterTest, NeighbouringGroupsPassWhatEveryPairRefuses) {
    const auto neighbouring =
        RecordGroupingRunWith({"0.05", "3", "3"}, kHundredNinetySixNinetyTwo, BalanceRule::kNeighbouringGroups);
    EXPECT_EQ(neighbouring.run.progress, (Texts{"第1次分组"}));
    EXPECT_EQ(neighbouring.run.table.Weights(1), (Texts{"100"}));
    EXPECT_EQ(neighbouring.run.table.Weights(2), (Texts{"96"}));
    EXPECT_EQ(neighbouring.run.table.Weights(3), (Texts{"92"}));
    ASSERT_TRUE(neighbouring.outcome);

    // Every allocation of three single subjects has 100 / 92 among its pairs.
    const auto everyPair =
        RecordGroupingRunWith({"0.05", "3", "3"}, kHundredNinetySixNinetyTwo, BalanceRule::kEveryPair);
    EXPECT_EQ(everyPair.run.progress.size(), 100001u);
    EXPECT_EQ(everyPair.run.progress.back(), "第100001次分组");
    EXPECT_EQ(everyPair.run.NonProgressEvents(), (Texts{kLimitMessage}));
    EXPECT_FALSE(everyPair.outcome);
}

// The draws do not depend on the test: the stricter run makes the same
// attempts as the default one and stops at the first that passes every pair.
TEST(StricterTest, SameDrawsStopsAtTheFirstAttemptPassingEveryPair) {
    const auto roster =
        NumberedRoster({"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"});
    const auto strict = RecordGroupingRunWith({"0.01", "12", "3"}, roster, BalanceRule::kEveryPair);
    ASSERT_TRUE(strict.outcome);
    const auto& o = *strict.outcome;
    EXPECT_EQ(o.parameters.rule, BalanceRule::kEveryPair);
    EXPECT_GT(o.parameters.failures, 0);
    std::vector<double> sums(3, 0.0);
    for (std::size_t n = 0; n < o.picks.size(); ++n) {
        sums[n % 3] = core::AddWeight(sums[n % 3], o.roster[o.picks[n] - 1].weight);
    }
    EXPECT_TRUE(core::PassesEveryPairTestByDefinition(sums, 3, 0.01));

    // Replaying the default run attempt by attempt: every attempt before the
    // stricter run's last one fails every pair.
    const auto loose = RecordGroupingRunWith({"0.01", "12", "3"}, roster, BalanceRule::kNeighbouringGroups);
    ASSERT_TRUE(loose.outcome);
    EXPECT_LE(loose.outcome->parameters.attempts, o.parameters.attempts);
    EXPECT_EQ(strict.run.progress.size(), static_cast<std::size_t>(o.parameters.attempts));
    EXPECT_TRUE(strict.run.NonProgressEvents().empty());
}

TEST(StricterTest, ZeroDivisorRaisesTheSameErrors) {
    const auto allZero = RecordGroupingRunWith({"0.05", "2", "2"}, NumberedRoster({"0", "0"}), BalanceRule::kEveryPair);
    EXPECT_EQ(allZero.run.error, "Invalid floating point operation");
    const auto emptyGroup =
        RecordGroupingRunWith({"1e5120", "0", "3"}, NumberedRoster({"10", "20"}), BalanceRule::kEveryPair);
    EXPECT_EQ(emptyGroup.run.error, "Floating point division by zero");
    EXPECT_FALSE(emptyGroup.outcome);
}

// The default options give the old run, event for event.
TEST(StricterTest, DefaultOptionsChangeNothing) {
    const auto roster = NumberedRoster({"190", "230", "210", "190", "180", "200"});
    for (std::uint32_t seed : {0u, 77u, 0xDEADBEEFu}) {
        const auto plain = RecordGroupingRun({"0.02", "6", "2"}, roster, seed);
        const auto withOutcome =
            RecordGroupingRunWith({"0.02", "6", "2"}, roster, BalanceRule::kNeighbouringGroups, seed);
        EXPECT_EQ(withOutcome.run.events, plain.events);
        EXPECT_EQ(withOutcome.run.table.cells, plain.table.cells);
        EXPECT_EQ(withOutcome.run.seedAfter, plain.seedAfter);
    }
}

}  // namespace

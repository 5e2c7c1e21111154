// Runs that count each weight's decimal reading instead of its whole-number reading.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "tests/support/mouse_roster.h"
#include "tests/support/recording_run.h"

namespace {

using core::BalanceRule;
using core::MemoryRoster;
using core::WeightReading;
using testing_support::NumberedRoster;
using testing_support::RecordGroupingRunCounting;
using testing_support::RunInputs;

// The sums of the passing attempt as a run counting decimals adds them:
// ParseReal of each shown weight text, added in dealing order in extended
// precision and stored back as a double.
std::vector<double> DecimalSumsOf(const core::GroupingOutcome& o) {
    std::vector<double> sums(static_cast<std::size_t>(o.parameters.groupCount), 0.0);
    for (std::size_t n = 0; n < o.picks.size(); ++n) {
        const auto& shown = o.roster[o.roster[o.picks[n] - 1].countedRow - 1];
        auto& sum = sums[n % sums.size()];
        sum = static_cast<double>(static_cast<long double>(sum) +
                                  static_cast<long double>(core::ParseReal(shown.texts.weight).value));
    }
    return sums;
}

// Whole numbers read the same either way, so the runs are the same event for
// event, cell for cell and draw for draw.
TEST(DecimalWeights, WholeNumberRostersRunExactlyAsBefore) {
    struct Case {
        RunInputs inputs;
        std::vector<std::string> weights;
        BalanceRule rule;
    };
    const Case cases[] = {
        {{"0.05", "6", "2"}, {"180", "220", "200", "200", "210", "190"}, BalanceRule::kNeighbouringGroups},
        {{"0.05", "6", "2"}, {"190", "230", "210", "190", "180", "200"}, BalanceRule::kNeighbouringGroups},
        {{"0.01", "12", "3"},
         {"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"},
         BalanceRule::kEveryPair},
        {{"0", "2", "2"}, {"0", "0"}, BalanceRule::kNeighbouringGroups},  // 0 / 0: the same error
    };
    for (const Case& c : cases) {
        const auto roster = NumberedRoster(c.weights);
        const auto whole = RecordGroupingRunCounting(c.inputs, roster, WeightReading::kWholeNumber, c.rule);
        const auto decimal = RecordGroupingRunCounting(c.inputs, roster, WeightReading::kDecimal, c.rule);
        EXPECT_EQ(decimal.run.events, whole.run.events);
        EXPECT_EQ(decimal.run.error, whole.run.error);
        EXPECT_EQ(decimal.run.table.cells, whole.run.table.cells);
        EXPECT_EQ(decimal.run.seedAfter, whole.run.seedAfter);
        ASSERT_EQ(decimal.outcome.has_value(), whole.outcome.has_value());
        if (decimal.outcome) {
            EXPECT_EQ(decimal.outcome->picks, whole.outcome->picks);
            EXPECT_EQ(decimal.outcome->parameters.weights, WeightReading::kDecimal);
            EXPECT_EQ(whole.outcome->parameters.weights, WeightReading::kWholeNumber);
        }
    }
}

// Three of 100.9 and three of 100: whole numbers make every split equal, so
// the first attempt passes; counted as typed, the first attempt's split of
// 300 against 302.7 (0.89 %) fails the tolerance of 0.5 % and the run deals on
// until one passes.
TEST(DecimalWeights, TheDecimalsDecideWhichAttemptPasses) {
    const auto roster = NumberedRoster({"100.9", "100", "100", "100.9", "100.9", "100"});
    const RunInputs inputs{"0.005", "6", "2"};
    const auto whole = RecordGroupingRunCounting(inputs, roster, WeightReading::kWholeNumber);
    const auto decimal = RecordGroupingRunCounting(inputs, roster, WeightReading::kDecimal);
    ASSERT_TRUE(whole.outcome);
    ASSERT_TRUE(decimal.outcome);
    EXPECT_EQ(whole.outcome->parameters.attempts, 1);
    EXPECT_GT(decimal.outcome->parameters.attempts, 1);
    EXPECT_EQ(decimal.run.progress.size(), static_cast<std::size_t>(decimal.outcome->parameters.attempts));
    const std::vector<double> sums = DecimalSumsOf(*decimal.outcome);
    EXPECT_FALSE(core::PairDeviation(sums[0], sums[1]) > 0.005L);
    EXPECT_NE(sums[0], std::trunc(sums[0]));  // 300.9 and 301.8: the decimals were added
    EXPECT_NE(decimal.run.table.cells, whole.run.table.cells);
}

// The mouse roster: its decimal run is judged on the sums of the decimals.
TEST(DecimalWeights, MouseRosterPassesOnTheSumsOfTheWeightsAsTyped) {
    const auto roster = testing_support::MouseRoster();
    const auto decimal = RecordGroupingRunCounting({"0.01", "60", "4"}, roster, WeightReading::kDecimal);
    ASSERT_TRUE(decimal.outcome);
    const std::vector<double> sums = DecimalSumsOf(*decimal.outcome);
    for (std::size_t p = 0; p + 1 < sums.size(); ++p) EXPECT_FALSE(core::PairDeviation(sums[p], sums[p + 1]) > 0.01L);
}

// A weight the decimal reader cannot hold ends the run with the overflow error
// before any draw; a sum that leaves the double range ends it in the attempt
// that adds it, with that attempt's cells written and its draws counted.
TEST(DecimalWeights, OutOfRangeWeightsAndSumsAreOverflowErrors) {
    struct Case {
        const char* name;
        std::vector<core::RosterRow> subjects;
        RunInputs inputs;
        bool beforeAnyDraw;
    };
    const Case cases[] = {
        {"beyond the double range", {{"1", "20.5"}, {"2", "1e400"}}, {"0.05", "2", "2"}, true},
        {"negative beyond", {{"1", "-1e400"}, {"2", "20"}}, {"0.05", "2", "2"}, true},
        {"infinite", {{"1", "1e5120"}, {"2", "20"}}, {"0.05", "2", "2"}, true},
        {"stopped but too large", {{"1", "20"}, {"2", std::string(400, '9') + "x"}}, {"0.05", "2", "2"}, true},
        {"sum beyond the range", {{"1", "1.5e308"}, {"2", "1.5e308"}}, {"0.05", "2", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryRoster roster(c.subjects);
        const auto decimal = RecordGroupingRunCounting(c.inputs, roster, WeightReading::kDecimal);
        EXPECT_EQ(decimal.run.error, core::kFloatOverflow);
        EXPECT_FALSE(decimal.outcome);
        EXPECT_TRUE(decimal.run.progress.empty());
        EXPECT_EQ(decimal.run.table.colCount,
                  std::atoi(c.inputs.total.c_str()) / std::atoi(c.inputs.groupCount.c_str()) + 1);
        // The same roster counted in whole numbers ends with groups.
        const auto whole = RecordGroupingRunCounting(c.inputs, roster, WeightReading::kWholeNumber);
        EXPECT_FALSE(whole.run.error);
        if (c.beforeAnyDraw) {
            EXPECT_EQ(decimal.run.seedAfter, 0u);
            EXPECT_TRUE(decimal.run.table.cells.empty());
        } else {
            // One group: the attempt draws what the whole-number run's only attempt draws.
            EXPECT_EQ(decimal.run.seedAfter, whole.run.seedAfter);
            EXPECT_EQ(decimal.run.table.Ids(1), whole.run.table.Ids(1));
        }
    }
}

// Where the decimal reader stops early it returns the digits unscaled ("20.5g"
// and "20.5 " would count 205): such a weight is named, as an empty one is,
// before anything is drawn. Rows are checked in order, whichever fault comes first.
TEST(DecimalWeights, AWeightNotReadWholeIsNamedBeforeAnyDraw) {
    struct Case {
        std::vector<core::RosterRow> subjects;
        std::vector<std::string> events;
        std::optional<std::string> error;
    };
    const auto refused = [](std::int32_t row) {
        return std::vector<std::string>{"message: " + core::NotADecimalWeightMessage(row),
                                        "select: " + std::to_string(row)};
    };
    const Case cases[] = {
        {{{"1", "20.5"}, {"2", "20.5g"}}, refused(2), std::nullopt},
        {{{"1", "20.5 "}, {"2", "21"}}, refused(1), std::nullopt},
        {{{"1", "25kg"}, {"2", "1e400"}}, refused(1), std::nullopt},
        {{{"1", "1e400"}, {"2", "25kg"}}, {}, core::kFloatOverflow},
        {{{"1", "2,5"}, {"2", "21"}}, refused(1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subjects[0].weight + " / " + c.subjects[1].weight);
        const MemoryRoster roster(c.subjects);
        const auto decimal = RecordGroupingRunCounting({"0.05", "2", "2"}, roster, WeightReading::kDecimal);
        EXPECT_EQ(decimal.run.events, c.events);
        EXPECT_EQ(decimal.run.error, c.error);
        EXPECT_FALSE(decimal.outcome);
        EXPECT_EQ(decimal.run.seedAfter, 0u);
        EXPECT_TRUE(decimal.run.table.cells.empty());
        EXPECT_EQ(decimal.run.table.colCount, 2);
    }
    EXPECT_EQ(core::NotADecimalWeightMessage(12), "第12行的体重不是完整的数字，不能按实际体重检验!");
}

// Only counted weights are read: a later row repeating an ID is never counted.
TEST(DecimalWeights, AnUncountedRowIsNotRead) {
    const MemoryRoster roster({{"A", "20.5"}, {"B", "21.5"}, {"A", "1e400"}, {"C", "22"}});
    const auto decimal = RecordGroupingRunCounting({"1", "4", "2"}, roster, WeightReading::kDecimal);
    EXPECT_FALSE(decimal.run.error);
    EXPECT_TRUE(decimal.outcome);
}

}  // namespace

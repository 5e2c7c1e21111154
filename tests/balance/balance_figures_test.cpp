/*
 * Checks what balance::ComputeFigures makes of a finished grouping: statistics of each group,
 * deviations between neighbouring groups, the largest difference between any two groups with its
 * sentence, and the rows whose weight or ID needs a remark. Some tests make a real run through
 * FiguresOfRun, whose expected groups depend on the run's dealing. The others pass an outcome from
 * HandMadeOutcome straight to ComputeFigures, which allows contents that are set value by value,
 * including invalid ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "balance/figure_text.h"
#include "core/balance_test.h"
#include "tests/support/recording_run.h"

namespace {

using balance::DeviationKind;
using core::BalanceRule;
using core::MemoryRoster;
using testing_support::NumberedRoster;
using testing_support::RecordGroupingRunWith;
using Rows = std::vector<std::uint32_t>;

// The inputs are tolerance, number of subjects and number of groups, as text. EXPECT_TRUE does not
// stop the test, so a run without groups returns empty figures instead of reading an empty
// outcome.
balance::BalanceFigures FiguresOfRun(const testing_support::RunInputs& inputs, const core::Roster& roster,
                                     BalanceRule rule = BalanceRule::kNeighbouringGroups) {
    const auto result = RecordGroupingRunWith(inputs, roster, rule);
    EXPECT_TRUE(result.outcome) << "the run did not end with groups";
    return result.outcome ? balance::ComputeFigures(*result.outcome) : balance::BalanceFigures{};
}

// Sample standard deviation of {190, 220, 200} and of {180, 200, 210}.
const double kWorkedSd = std::sqrt(1400.0 / 3 / 2);

TEST(BalanceFigures, FirstWorkedRun) {
    const auto figures = FiguresOfRun({"0.05", "6", "2"}, NumberedRoster({"180", "220", "200", "200", "210", "190"}));
    ASSERT_EQ(figures.groups.size(), 2u);
    const auto& first = figures.groups[0];
    // Rows count from 1 and stand in the order drawn: rows 6, 2 and 3 weigh 190, 220 and 200,
    // together 610.
    EXPECT_EQ(first.drawnRows, (Rows{6, 2, 3}));
    EXPECT_EQ(first.memberCount, 3);
    EXPECT_EQ(first.sum, 610);
    EXPECT_DOUBLE_EQ(*first.mean, 610.0 / 3);
    // The squared distances from the mean 610 / 3 add up to 1400 / 3, which is divided by 3 - 1.
    EXPECT_NEAR(*first.standardDeviation, kWorkedSd, 1e-12);
    EXPECT_EQ(first.minimum, 190);
    EXPECT_EQ(first.maximum, 220);
    const auto& second = figures.groups[1];
    EXPECT_EQ(second.drawnRows, (Rows{1, 4, 5}));
    EXPECT_EQ(second.sum, 590);
    EXPECT_EQ(second.minimum, 180);
    EXPECT_EQ(second.maximum, 210);

    ASSERT_EQ(figures.neighbours.size(), 1u);
    EXPECT_EQ(figures.neighbours[0].kind, DeviationKind::kValue);
    EXPECT_EQ(figures.neighbours[0].deviation, core::PairDeviation(610, 590));  // the very value compared
    EXPECT_FALSE(figures.neighbours[0].exceedsTolerance);
    EXPECT_TRUE(figures.largest.present);
    EXPECT_EQ(figures.largest.largerGroup, 1);
    EXPECT_EQ(figures.largest.smallerGroup, 2);
    EXPECT_FALSE(figures.largest.exceedsAlthoughPassed);
    // 610 / 590 is 1.0339, hence 3.39%; dividing the other way round would give 3.28%.
    EXPECT_EQ(balance::LargestDifferenceSentence(figures),
              "任意两组最大相差3.39%（第1组与第2组），在误差范围5.00%以内。");
    EXPECT_TRUE(figures.partlyRead.empty());
}

// From seed 0 the three subjects land in groups 1, 2, 3 as 100, 96, 92.
TEST(BalanceFigures, NeighboursPassButTheFirstAndLastGroupDifferTooMuch) {
    const auto figures = FiguresOfRun({"0.05", "3", "3"}, NumberedRoster({"92", "96", "100"}));
    ASSERT_EQ(figures.groups.size(), 3u);
    EXPECT_EQ(figures.groups[0].sum, 100);
    EXPECT_EQ(figures.groups[2].sum, 92);
    // Neighbours are 100 / 96 and 96 / 92, which deviate by 4.17% and 4.35%, both within 5%. The
    // first and last group, 100 / 92, deviate by 8.70%, which the neighbouring rule does not look
    // at.
    EXPECT_FALSE(figures.neighbours[0].exceedsTolerance);
    EXPECT_FALSE(figures.neighbours[1].exceedsTolerance);
    EXPECT_EQ(figures.largest.largerGroup, 1);
    EXPECT_EQ(figures.largest.smallerGroup, 3);
    // EXPECT_EQ compares exactly, so the expected value is worked out in long double rather than
    // written as a rounded decimal.
    EXPECT_EQ(figures.largest.deviation, std::fabs(1.0L - 100.0L / 92.0L));
    EXPECT_TRUE(figures.largest.exceedsTolerance);
    EXPECT_TRUE(figures.largest.exceedsAlthoughPassed);
    EXPECT_EQ(balance::LargestDifferenceSentence(figures),
              "第1组与第3组相差8.70%，超过误差范围5.00%，但只比较相邻组的检验通过了。");
    // The sample deviation divides by the number of members less one, which is 0 here, so the
    // value is absent rather than 0.
    EXPECT_FALSE(figures.groups[0].standardDeviation);  // one member each
    EXPECT_EQ(figures.groups[0].mean, 100);
}

TEST(BalanceFigures, AStricterRunNeverExceedsBetweenAnyTwoGroups) {
    const auto roster =
        NumberedRoster({"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"});
    const auto figures = FiguresOfRun({"0.01", "12", "3"}, roster, BalanceRule::kEveryPair);
    EXPECT_EQ(figures.rule, BalanceRule::kEveryPair);
    EXPECT_FALSE(figures.largest.exceedsTolerance);
    // The largest difference divides the larger sum by the smaller. That is at least as much as
    // the same pair gives the other way round, so it bounds the neighbours whichever of them is
    // heavier.
    for (const auto& pair : figures.neighbours) EXPECT_LE(pair.deviation, figures.largest.deviation);
}

TEST(BalanceFigures, PartlyReadWeightsListedWithTheValueCounted) {
    const MemoryRoster roster({{"a", "25kg"},
                               {"b", "2,5"},
                               {"c", "3O"},
                               {"d", "20.5"},
                               {"e", "180"},
                               {"a", "9x"},
                               {"f", "-20.5"},
                               {"g", "$1A"}});
    const auto figures = FiguresOfRun({"0.05", "8", "1"}, roster);
    struct Expected {
        std::uint32_t row;
        const char* text;
        std::int32_t counted;
        std::int32_t errorPos;
    };
    // errorPos is the position, from 1, of the first character that was not read: the "k" of
    // "25kg" is the third. The sign of "-20.5" is dropped from the counted value but still takes
    // up a position, which makes it 4 where "20.5" has 3.
    const Expected expected[] = {
        {1, "25kg", 25, 3}, {2, "2,5", 2, 2}, {3, "3O", 3, 2}, {4, "20.5", 20, 3}, {7, "-20.5", 20, 4}};
    ASSERT_EQ(figures.partlyRead.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(figures.partlyRead[i].row, expected[i].row);
        EXPECT_EQ(figures.partlyRead[i].text, expected[i].text);
        EXPECT_EQ(figures.partlyRead[i].counted, expected[i].counted);
        EXPECT_EQ(figures.partlyRead[i].errorPos, expected[i].errorPos);
    }
    // Row 6 repeats ID "a": it shows and counts row 1, its own "9x" never counts.
    ASSERT_EQ(figures.repeatedIds.size(), 1u);
    EXPECT_EQ(figures.repeatedIds[0].row, 6u);
    EXPECT_EQ(figures.repeatedIds[0].countedRow, 1u);
    // The terms follow the roster's rows. The second 25 is row 6 counting row 1's weight, and 26
    // is "$1A" read whole as hexadecimal, which is why row 8 is not among the partly read ones.
    EXPECT_EQ(figures.groups[0].sum, 25 + 2 + 3 + 20 + 180 + 25 + 20 + 26);
    EXPECT_EQ(figures.groups[0].minimum, 2);
}

// Tolerance 1 lets 0 / 5 pass (deviation exactly 1); group 1 receives the 0.
TEST(BalanceFigures, AZeroSumIsReportedNotRaised) {
    const auto figures = FiguresOfRun({"1", "2", "2"}, NumberedRoster({"5", "0"}));
    EXPECT_EQ(figures.groups[0].sum, 0);
    EXPECT_EQ(figures.neighbours[0].kind, DeviationKind::kValue);
    EXPECT_EQ(figures.neighbours[0].deviation, 1);
    EXPECT_EQ(figures.largest.kind, DeviationKind::kDivisionByZero);
    EXPECT_EQ(figures.largest.smallerGroup, 1);
    EXPECT_EQ(figures.largest.largerGroup, 2);
    EXPECT_TRUE(std::isinf(figures.largest.deviation));
    EXPECT_TRUE(figures.largest.exceedsAlthoughPassed);
    EXPECT_EQ(balance::LargestDifferenceSentence(figures), "第1组的体重和为0，组间相差无法计算。");
}

// Numbers the rows from 1, uses the row number as ID and picks each row once in roster order.
// Weights are taken as given, so negative ones are possible.
core::GroupingOutcome HandMadeOutcome(std::vector<std::int32_t> weights, std::int32_t groups, double tolerance) {
    core::GroupingOutcome outcome;
    outcome.parameters.groupCount = groups;
    outcome.parameters.tolerance = tolerance;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const auto row = static_cast<std::uint32_t>(i + 1);
        outcome.roster.push_back({{std::to_string(row), std::to_string(weights[i])}, weights[i], 0, row});
        outcome.picks.push_back(row);
    }
    return outcome;
}

TEST(BalanceFigures, ZeroOverZeroIsUndefinedAndNeverExceeds) {
    const auto figures = balance::ComputeFigures(HandMadeOutcome({0, 0}, 2, 0.05));
    EXPECT_EQ(figures.neighbours[0].kind, DeviationKind::kUndefined);
    // NaN is unequal even to itself, so EXPECT_EQ could not check it; it also compares false with
    // any tolerance, in line with the next expectation.
    EXPECT_TRUE(std::isnan(figures.neighbours[0].deviation));
    EXPECT_FALSE(figures.neighbours[0].exceedsTolerance);
    EXPECT_EQ(figures.largest.kind, DeviationKind::kUndefined);
}

TEST(BalanceFigures, StatisticsOfCountedWeights) {
    struct Case {
        std::vector<std::int32_t> weights;
        double mean;
        double sd;
    };
    // The squared distances of the first case add up to 32 over 8 - 1. In the third the sum,
    // 6442450940, does not fit 32 bits, and the distances of 1/3, 1/3 and -2/3 would be lost if
    // large squares were subtracted in double.
    const Case cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5, std::sqrt(32.0 / 7)},
        {{-20, 20}, 0, std::sqrt(800.0)},
        {{2147483647, 2147483647, 2147483646}, (3.0 * 2147483647 - 1) / 3, std::sqrt(2.0 / 3 / 2)},
    };
    for (const Case& c : cases) {
        const auto figures = balance::ComputeFigures(HandMadeOutcome(c.weights, 1, 0.05));
        EXPECT_DOUBLE_EQ(*figures.groups[0].mean, c.mean);
        // The allowed error scales with the expected deviation, as the cases range from about 0.58
        // to 28.3.
        EXPECT_NEAR(*figures.groups[0].standardDeviation, c.sd, 1e-9 * c.sd);
    }
}

// With no members the mean and minimum are absent, and a single group forms no pair, so the
// sentence is empty.
TEST(BalanceFigures, OneGroupWithoutSubjects) {
    const auto figures = balance::ComputeFigures(HandMadeOutcome({}, 1, 0.05));
    ASSERT_EQ(figures.groups.size(), 1u);
    EXPECT_EQ(figures.groups[0].memberCount, 0);
    EXPECT_FALSE(figures.groups[0].mean);
    EXPECT_FALSE(figures.groups[0].minimum);
    EXPECT_TRUE(figures.neighbours.empty());
    EXPECT_FALSE(figures.largest.present);
    EXPECT_EQ(balance::LargestDifferenceSentence(figures), "");
}

// Each outcome departs from a valid one in a single point: three groups for two subjects, a pick
// of row 3 in a roster of two, and a row that counts a later one.
TEST(BalanceFigures, RefusesAnOutcomeNoRunGives) {
    auto tooManyGroups = HandMadeOutcome({1, 2}, 3, 0.05);
    EXPECT_THROW(balance::ComputeFigures(tooManyGroups), std::invalid_argument);
    auto badPick = HandMadeOutcome({1, 2}, 2, 0.05);
    badPick.picks[1] = 3;
    EXPECT_THROW(balance::ComputeFigures(badPick), std::invalid_argument);
    auto badCounted = HandMadeOutcome({1, 2}, 2, 0.05);
    badCounted.roster[0].countedRow = 2;  // must be an earlier or the same row
    EXPECT_THROW(balance::ComputeFigures(badCounted), std::invalid_argument);
}

}  // namespace

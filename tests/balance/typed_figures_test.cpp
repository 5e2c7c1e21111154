// The figures of the weights as typed beside those the balance test counted.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "balance/figure_text.h"
#include "core/balance_test.h"
#include "tests/support/mouse_roster.h"
#include "tests/support/recording_run.h"

namespace {

using core::MemoryRoster;
using core::WeightReading;
using testing_support::RecordGroupingRunCounting;

balance::BalanceFigures FiguresOf(const testing_support::RunInputs& inputs, const core::Roster& roster,
                                  WeightReading weights) {
    const auto result = RecordGroupingRunCounting(inputs, roster, weights);
    EXPECT_TRUE(result.outcome) << "the run did not end with groups";
    return result.outcome ? balance::ComputeFigures(*result.outcome) : balance::BalanceFigures{};
}

struct GroupRow {
    const char* wholeSum;  // what the test counted, whole numbers
    const char* wholeMean;
    const char* typedSum;  // the weights as typed
    const char* typedMean;
    const char* typedSd;
    const char* typedMin;
    const char* typedMax;
};

// The 60 mice in 4 groups of 15, first run after start, tolerance 0.05: the
// means of the whole-number readings fall about half a gram short of the means
// of the weights as typed.
TEST(TypedFigures, MouseRosterTypedMeansBesideWholeNumberMeans) {
    const auto roster = testing_support::MouseRoster();
    const auto figures = FiguresOf({"0.05", "60", "4"}, roster, WeightReading::kWholeNumber);
    const GroupRow expected[] = {
        {"298", "19.87", "304.59", "20.31", "1.42", "18.00", "22.41"},
        {"299", "19.93", "307.59", "20.51", "1.57", "18.40", "22.90"},
        {"302", "20.13", "310.91", "20.73", "1.52", "18.22", "22.80"},
        {"298", "19.87", "306.09", "20.41", "1.70", "18.33", "22.90"},
    };
    ASSERT_EQ(figures.groups.size(), std::size(expected));
    EXPECT_EQ(figures.reading, WeightReading::kWholeNumber);
    EXPECT_EQ(figures.partlyRead.size(), 57u);  // every decimal weight counted cut short
    EXPECT_TRUE(figures.notNumbers.empty());    // but every one is a number as typed
    const auto subjects = testing_support::MouseSubjects();
    for (std::size_t g = 0; g < figures.groups.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g + 1));
        const balance::GroupFigures& f = figures.groups[g];
        const GroupRow& e = expected[g];
        EXPECT_EQ(f.memberCount, 15);
        EXPECT_EQ(f.typed.count, 15);
        EXPECT_EQ(balance::FixedText(f.tested.sum, 0), e.wholeSum);
        EXPECT_EQ(balance::FixedText(*f.tested.mean, 2), e.wholeMean);
        EXPECT_EQ(balance::FixedText(f.typed.sum, 2), e.typedSum);
        EXPECT_EQ(balance::FixedText(*f.typed.mean, 2), e.typedMean);
        EXPECT_EQ(balance::FixedText(*f.typed.standardDeviation, 2), e.typedSd);
        EXPECT_EQ(balance::FixedText(*f.typed.minimum, 2), e.typedMin);
        EXPECT_EQ(balance::FixedText(*f.typed.maximum, 2), e.typedMax);
        // Against the C library's reading of the same texts, and their whole grams.
        double typed = 0, whole = 0;
        for (std::uint32_t row : f.countedRows) {
            const double value = std::strtod(subjects[row - 1].weight.c_str(), nullptr);
            typed += value;
            whole += std::trunc(value);
        }
        EXPECT_NEAR(f.typed.sum, typed, 1e-9);
        EXPECT_EQ(f.tested.sum, whole);
        EXPECT_EQ(f.sum, whole);  // the whole-number figures a version-1 record keeps
        EXPECT_GT(*f.typed.mean - *f.tested.mean, 0.3);
        EXPECT_EQ(f.typedValues.size(), 15u);
    }
    // The deviations are those of the sums the test compared.
    EXPECT_EQ(figures.neighbours[0].deviation,
              core::PairDeviation(figures.groups[0].tested.sum, figures.groups[1].tested.sum));
}

// Counting decimals, the test's figures are the decimal readings; counting
// whole numbers they are cut, and a text that is not a number counts what its
// reader read. The weights as typed leave such a text out and list it.
TEST(TypedFigures, TextsThatAreNotNumbersAndTheTwoReadings) {
    const MemoryRoster decimals({{"A", "20.5"}, {"B", "25"}, {"C", "20.75"}, {"D", "21"}});
    const auto decimal = FiguresOf({"100", "4", "1"}, decimals, WeightReading::kDecimal);
    ASSERT_EQ(decimal.groups.size(), 1u);
    const balance::GroupFigures& d = decimal.groups[0];
    EXPECT_EQ(decimal.reading, WeightReading::kDecimal);
    EXPECT_EQ(d.tested.count, 4);
    EXPECT_EQ(d.tested.sum, 87.25);
    EXPECT_EQ(d.tested.minimum, 20.5);
    EXPECT_EQ(d.tested.maximum, 25);
    EXPECT_EQ(d.typed.sum, 87.25);
    EXPECT_EQ(d.sum, 86);  // the whole-number figures stay beside
    EXPECT_EQ(decimal.typedDecimals, 2);
    EXPECT_TRUE(decimal.partlyRead.empty());
    EXPECT_TRUE(decimal.notNumbers.empty());

    const MemoryRoster texts({{"A", "20.5"}, {"B", "25kg"}, {"C", "20.5g"}, {"D", "21"}});
    const auto result = RecordGroupingRunCounting({"100", "4", "1"}, texts, WeightReading::kWholeNumber);
    ASSERT_TRUE(result.outcome);
    const auto whole = balance::ComputeFigures(*result.outcome);
    const balance::GroupFigures& w = whole.groups[0];
    EXPECT_EQ(w.tested.sum, 20 + 25 + 20 + 21);
    EXPECT_EQ(w.typed.count, 2);
    EXPECT_EQ(w.typed.sum, 41.5);
    EXPECT_EQ(w.typed.mean, 20.75);
    ASSERT_EQ(whole.partlyRead.size(), 3u);  // by the whole-number reader: 20.5 is cut
    EXPECT_EQ(whole.partlyRead[0].countedValue, 20);
    EXPECT_EQ(whole.partlyRead[1].countedValue, 25);
    ASSERT_EQ(whole.notNumbers.size(), 2u);
    EXPECT_EQ(whole.notNumbers[0].row, 2u);
    EXPECT_EQ(whole.notNumbers[0].errorPos, 3);
    EXPECT_FALSE(whole.notNumbers[0].outOfRange);
    EXPECT_EQ(whole.notNumbers[1].row, 3u);

    // No run counting decimals leaves such an outcome: refused, as a forged one.
    core::GroupingOutcome forged = *result.outcome;
    forged.parameters.weights = WeightReading::kDecimal;
    EXPECT_THROW(balance::ComputeFigures(forged), std::invalid_argument);
}

// With whole numbers counted a weight may be beyond what a double holds; the
// figures as typed leave it out instead of failing.
TEST(TypedFigures, OutOfRangeTextsHaveNoWeightAsTyped) {
    const MemoryRoster roster({{"A", "1e400"}, {"B", "1e5120"}, {"C", "20.25"}, {"A", "7"}});
    const auto figures = FiguresOf({"100", "4", "1"}, roster, WeightReading::kWholeNumber);
    const balance::GroupFigures& g = figures.groups[0];
    EXPECT_EQ(g.typed.count, 1);  // row 4 shows and counts row 1
    EXPECT_EQ(g.typed.sum, 20.25);
    ASSERT_EQ(figures.notNumbers.size(), 2u);
    EXPECT_TRUE(figures.notNumbers[0].outOfRange);
    EXPECT_EQ(figures.notNumbers[0].errorPos, 0);
    EXPECT_TRUE(figures.notNumbers[1].outOfRange);
    ASSERT_EQ(g.typedValues.size(), 4u);
    int unknown = 0;
    for (double v : g.typedValues) unknown += std::isnan(v) ? 1 : 0;
    EXPECT_EQ(unknown, 3);
    EXPECT_FALSE(g.typed.standardDeviation);  // one weight as typed
}

}  // namespace

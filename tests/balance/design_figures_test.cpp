/*
 * Checks the figures worked out for a designed grouping, one with strata and extra measures, and
 * the Chinese sentences made from them. The first test feeds hand-built figures from GroupsOf to
 * LargestStandardisedDifference. The next three start from DesignedOutcome, a finished outcome put
 * together by hand, and alter their own copies before passing them to ComputeFigures and
 * ComputeDesignFigures. The last one runs GroupingRun itself on a small roster in memory and reads
 * the closest attempt back through the run's options.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "balance/design_figure_text.h"
#include "balance/design_figures.h"
#include "core/grouping_run.h"
#include "tests/support/recording_run.h"

#include <optional>

namespace {

using balance::StandardisedKind;

// Groups whose counted values are the given ones, figures as ComputeFigures gives them.
std::vector<balance::GroupFigures> GroupsOf(const std::vector<std::vector<double>>& values) {
    std::vector<balance::GroupFigures> groups;
    for (const auto& group : values) {
        balance::GroupFigures figures;
        figures.tested.count = static_cast<std::int64_t>(group.size());
        double sum = 0;
        for (double v : group) sum += v;
        // An empty group keeps its mean unset, which also avoids 0/0.
        if (!group.empty()) figures.tested.mean = sum / static_cast<double>(group.size());
        // The divisor is n - 1, so a single value has no deviation. For 10, 12, 14 the mean is 12,
        // the squares add up to 4 + 0 + 4 = 8, and the deviation is sqrt(8 / 2) = 2.
        if (group.size() >= 2) {
            double squares = 0;
            for (double v : group) squares += (v - *figures.tested.mean) * (v - *figures.tested.mean);
            figures.tested.standardDeviation = std::sqrt(squares / static_cast<double>(group.size() - 1));
        }
        groups.push_back(figures);
    }
    return groups;
}

struct StandardisedCase {
    const char* name;
    std::vector<std::vector<double>> groups;
    bool present;
    // Group numbers counted from 1, the group with the larger mean first; both are 0 where no
    // difference is expected.
    std::int32_t larger, smaller;
    StandardisedKind kind;
    double value;
};

TEST(DesignFigures, LargestStandardisedDifferenceOnKnownSums) {
    const double inf = std::numeric_limits<double>::infinity();
    // In "widest pair" groups 2 and 1 differ by 0.5 and groups 2 and 3 by about 0.71, so the pair
    // with the smaller spread wins although the means are equally far apart. With no difference at
    // all the pair stays in group order, 1 and 2. A group without a deviation leaves no pair to
    // compare.
    const StandardisedCase cases[] = {
        // means 12 and 13, both variances 4: d = 1 / sqrt(4)
        {"two groups", {{10, 12, 14}, {11, 13, 15}}, true, 2, 1, StandardisedKind::kValue, 0.5},
        // a third group of mean 12 without spread: d(2, 3) = 1 / sqrt((4 + 0) / 2)
        {"widest pair",
         {{10, 12, 14}, {11, 13, 15}, {12, 12, 12}},
         true,
         2,
         3,
         StandardisedKind::kValue,
         1 / std::sqrt(2.0)},
        // unequal spreads: means 2 and 6, variances 1 and 9: 4 / sqrt(5)
        {"unequal spreads", {{1, 2, 3}, {3, 6, 9}}, true, 2, 1, StandardisedKind::kValue, 4 / std::sqrt(5.0)},
        {"0/0 is no difference", {{5, 5}, {5, 5}}, true, 1, 2, StandardisedKind::kValue, 0},
        {"x/0 is infinite", {{5, 5}, {6, 6}, {1, 9}}, true, 2, 1, StandardisedKind::kInfinite, inf},
        {"one group", {{1, 2, 3}}, false, 0, 0, StandardisedKind::kValue, 0},
        {"a group of one", {{1, 2, 3}, {4}}, false, 0, 0, StandardisedKind::kValue, 0},
    };
    for (const StandardisedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const balance::StandardisedDifference d = balance::LargestStandardisedDifference(GroupsOf(c.groups));
        EXPECT_EQ(d.present, c.present);
        // Without a difference the other fields carry no expectation.
        if (!c.present) continue;
        EXPECT_EQ(d.largerGroup, c.larger);
        EXPECT_EQ(d.smallerGroup, c.smaller);
        EXPECT_EQ(d.kind, c.kind);
        // Infinity minus infinity is NaN, which is within no tolerance, so an infinite value gets
        // its own check.
        if (std::isinf(c.value))
            EXPECT_TRUE(std::isinf(d.value));
        else
            EXPECT_NEAR(d.value, c.value, 1e-15);
    }
}

// Eight subjects dealt into two groups: rows 1, 3, 5, 7 to group 1 and
// 2, 4, 6, 8 to group 2, in that order; sexes F F M M F F M M; a tumour
// volume measure read as decimals.
core::GroupingOutcome DesignedOutcome() {
    core::GroupingOutcome outcome;
    outcome.parameters.toleranceText = "0.1";
    outcome.parameters.tolerance = 0.1;
    outcome.parameters.total = 8;
    outcome.parameters.groupCount = 2;
    outcome.parameters.attempts = 1;
    const char* weights[] = {"20", "21", "22", "23", "24", "25", "26", "27"};
    // Rows count from 1 and the array from 0. The number 19 + r equals the weight's text: row 1
    // weighs 20, row 8 weighs 27.
    for (std::uint32_t r = 1; r <= 8; ++r) {
        outcome.roster.push_back({{std::to_string(r), weights[r - 1]}, static_cast<std::int32_t>(19 + r), 0, r});
    }
    // The picks are dealt to the groups in turn, so odd rows fall to group 1 and even rows to
    // group 2.
    outcome.picks = {1, 2, 3, 4, 5, 6, 7, 8};
    core::DesignRunRecord design;
    design.design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                             {"肿瘤体积", core::ColumnRole::kMeasure, "0.2", core::WeightReading::kDecimal}};
    design.strata = {{"F"}, {"M"}};
    // One entry per roster row, each an index from 0 into strata above.
    design.stratumOfRow = {0, 0, 1, 1, 0, 0, 1, 1};
    core::MeasureReading volume;
    // An index from 0 into the design's columns: 1 is the second column, the measure.
    volume.designColumn = 1;
    volume.tolerance = 0.2;
    // Texts and values run in row order and must be of equal length. Only the last text, "120kg",
    // is not a plain number; the tests below either replace it or rely on it.
    volume.texts = {"100.5", "110", "99.5", "90", "120", "100", "80", "120kg"};
    volume.values = {100.5, 110, 99.5, 90, 120, 100, 80, 120};
    design.measures = {volume};
    outcome.design = design;
    return outcome;
}

TEST(DesignFigures, StrataAndMeasuresOfADesignedRun) {
    core::GroupingOutcome outcome = DesignedOutcome();
    // Makes the last text a plain number that agrees with the 120 stored beside it, as a decimal
    // reading needs.
    outcome.design->measures[0].texts[7] = "120";
    const balance::BalanceFigures weight = balance::ComputeFigures(outcome);
    const balance::DesignFigures figures = balance::ComputeDesignFigures(outcome, weight);

    ASSERT_EQ(figures.strata.size(), 2u);
    EXPECT_EQ(balance::StratumName(figures.strata[0]), "F");
    // Rows 1 and 5 of group 1 and rows 2 and 6 of group 2 are F.
    EXPECT_EQ(figures.strata[0].perGroup, (std::vector<std::int64_t>{2, 2}));
    EXPECT_EQ(figures.strata[1].perGroup, (std::vector<std::int64_t>{2, 2}));
    EXPECT_EQ(figures.strata[1].total, 4);

    ASSERT_EQ(figures.measures.size(), 1u);
    const balance::MeasureFigures& volume = figures.measures[0];
    EXPECT_EQ(volume.caption, "肿瘤体积");
    // The measure's own tolerance, not the weight's 0.1.
    EXPECT_EQ(volume.figures.tolerance, 0.2);
    EXPECT_EQ(volume.figures.reading, core::WeightReading::kDecimal);
    // group 1: 100.5, 99.5, 120, 80 (sum 400); group 2: 110, 90, 100, 120 (sum 420)
    ASSERT_EQ(volume.figures.groups.size(), 2u);
    // Exact comparison is sound here because halves and whole numbers have no rounding error in a
    // double.
    EXPECT_EQ(volume.figures.groups[0].tested.sum, 400);
    EXPECT_EQ(volume.figures.groups[1].tested.sum, 420);
    EXPECT_EQ(*volume.figures.groups[0].tested.minimum, 80);
    EXPECT_EQ(*volume.figures.groups[1].tested.maximum, 120);
    ASSERT_EQ(volume.figures.neighbours.size(), 1u);
    // About 0.048, well under the measure's tolerance of 0.2.
    EXPECT_NEAR(static_cast<double>(volume.figures.neighbours[0].deviation), 1 - 400.0 / 420, 1e-15);
    EXPECT_FALSE(volume.figures.neighbours[0].exceedsTolerance);
    // variances: group 1 (0.25 + 0.25 + 400 + 400) / 3, group 2 500 / 3; means 100 and 105
    const double pooled = std::sqrt((800.5 / 3 + 500.0 / 3) / 2);
    EXPECT_TRUE(volume.largestStandardised.present);
    EXPECT_EQ(volume.largestStandardised.largerGroup, 2);
    EXPECT_NEAR(volume.largestStandardised.value, 5 / pooled, 1e-12);
    // The number goes through StandardisedText on both sides, so this pins the wording and the
    // group order, not the digits.
    EXPECT_EQ(balance::StandardisedSentence("肿瘤体积", volume.largestStandardised),
              "肿瘤体积任意两组最大标准化均数差为" + balance::StandardisedText(volume.largestStandardised) +
                  "（第2组与第1组）。");
    // the weight: groups 20 22 24 26 and 21 23 25 27, equal spreads: d = 1 / sd
    EXPECT_NEAR(figures.weightStandardised.value, 1 / std::sqrt(20.0 / 3), 1e-12);
}

TEST(DesignFigures, AMeasureCellNotReadWholeIsListedAsTheWeightsAre) {
    // Read as whole numbers, "120kg" counts 120 and is listed as partly read.
    core::GroupingOutcome outcome = DesignedOutcome();
    outcome.design->measures[0].reading = core::WeightReading::kWholeNumber;
    const balance::DesignFigures figures = balance::ComputeDesignFigures(outcome, balance::ComputeFigures(outcome));
    const balance::BalanceFigures& volume = figures.measures.at(0).figures;
    ASSERT_EQ(volume.partlyRead.size(), 3u);  // 100.5, 99.5 and 120kg
    EXPECT_EQ(volume.partlyRead[2].row, 8u);
    EXPECT_EQ(volume.partlyRead[2].counted, 120);
    // 100.5 counts 100 and 99.5 counts 99, so the sum is 399 where the decimal reading gave 400.
    EXPECT_EQ(volume.groups[0].tested.sum, 100 + 99 + 120 + 80);
    // The two cut decimals are still numbers as typed, so they are partly read but not listed
    // here.
    ASSERT_EQ(volume.notNumbers.size(), 1u);
    EXPECT_EQ(volume.notNumbers[0].text, "120kg");
}

TEST(DesignFigures, OutcomesNoRunProducesAreRefused) {
    core::GroupingOutcome strata = DesignedOutcome();
    // Each of the three outcomes breaks one rule: a stratum for every row, a text for every row,
    // and a column index inside the design, which has two columns.
    strata.design->stratumOfRow.pop_back();
    core::GroupingOutcome texts = DesignedOutcome();
    texts.design->measures[0].texts.pop_back();
    core::GroupingOutcome column = DesignedOutcome();
    column.design->measures[0].designColumn = 5;
    for (const core::GroupingOutcome* outcome : {&strata, &texts, &column}) {
        EXPECT_THROW(balance::ComputeDesignFigures(*outcome, balance::ComputeFigures(*outcome)), std::invalid_argument);
    }
}

TEST(DesignFigures, ClosestAttemptSentence) {
    EXPECT_EQ(balance::ClosestAttemptSentence(0.0725L, 0.05), "最接近通过的一次尝试最大相差7.25%，误差范围为5.00%。");
}

}  // namespace

namespace {

// Two groups of two that can never pass the measure's tolerance of 1 %: the
// run gives up at the limit and names the closest attempt.
class FourRows : public core::Roster {
public:
    // The heading row counts too: one heading and four subjects.
    std::int32_t RowCount() const override { return 5; }
    // The column comes first in the call, while the table is indexed by row first.
    std::string Cell(std::int32_t col, std::int32_t row) const override {
        static const char* const rows[5][3] = {
            {"编号", "体重", "体积"}, {"1", "100", "10"}, {"2", "100", "20"}, {"3", "100", "30"}, {"4", "100", "50"}};
        return rows[row][col];
    }
};

TEST(DesignFigures, TheClosestAttemptOfARunAtTheLimit) {
    core::Design design;
    // All weights are 100, so the weight passes in any split and only this column can fail.
    design.columns = {{"体积", core::ColumnRole::kMeasure, "0.01", core::WeightReading::kDecimal}};
    std::optional<core::ClosestAttempt> closest;
    core::RunOptions options;
    // The options hold pointers to these locals, which must outlive the run.
    options.design = &design;
    options.closestAtLimit = &closest;
    testing_support::RecordingTable table;
    core::RandomSource random(0);
    core::GroupingRun("0.05", "4", "2", FourRows(), table,
                      core::RunSinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}}, random,
                      options);
    ASSERT_TRUE(closest);
    // Index 0 is the weight, and the design's measures follow from index 1.
    ASSERT_EQ(closest->largestDeviation.size(), 2u);
    // The best split of 10, 20, 30, 50 is 50 against 60: |1 - 50/60|.
    EXPECT_NEAR(closest->largestDeviation[1], 1.0 / 6, 1e-12);
    // The attempt's number is taken from the result, so the test does not depend on which try came
    // closest.
    EXPECT_EQ(balance::ClosestAttemptText(*closest, design, 0.05),
              "第" + std::to_string(closest->attempt) +
                  "次尝试最接近通过：体重最大相差0.00%（误差范围5.00%），体积最大相差16.67%（误差范围1.00%）。");
}

}  // namespace

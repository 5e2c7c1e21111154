/*
 * Runs whole groupings from three typed inputs (tolerance, total, group count) and a roster, then
 * compares what the recording helper hands back: cells, column count, events in order, error text
 * and the seed after the last draw. Expected picks hold for a start from seed 0 and a fixed order
 * of draws, so a change to how subjects are drawn or dealt breaks them. Worked runs come first,
 * then input checks, errors that end a run, the balance arithmetic called directly, and a run that
 * starts from the seed another one left.
 */
#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/grouping_run.h"
#include "tests/support/recording_run.h"

namespace {

using core::MemoryRoster;
using testing_support::NumberedRoster;
using testing_support::RecordGroupingRun;
using testing_support::RunInputs;
using testing_support::SeedAfterDraws;
using Texts = std::vector<std::string>;

const MemoryRoster kSixSubjects = NumberedRoster({"180", "220", "200", "200", "210", "190"});

// ---- Worked runs from seed 0 ----------------------------------------------------

TEST(GroupingRunWorked, FirstAttemptPasses) {
    const auto outcome = RecordGroupingRun({"0.05", "6", "2"}, kSixSubjects);
    // The column count is total / groups + 1, here 6 / 2 + 1. Subjects are dealt to the groups in
    // turn, so the picks were 6, 1, 2, 4, 3, 5. The sums are 610 and 590, and 610 / 590 deviates
    // by about 0.034, within 0.05.
    EXPECT_EQ(outcome.table.colCount, 4);
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"6", "2", "3"}));
    EXPECT_EQ(outcome.table.Weights(1), (Texts{"190", "220", "200"}));
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"1", "4", "5"}));
    EXPECT_EQ(outcome.table.Weights(2), (Texts{"180", "200", "210"}));
    EXPECT_EQ(outcome.events, (Texts{"progress: 第1次分组"}));
    // Six picks took 14 draws because a draw of the reserved slot 0 is repeated; the count pins
    // the redraws as well as the picks.
    EXPECT_EQ(outcome.seedAfter, SeedAfterDraws(0, 14));
    EXPECT_FALSE(outcome.error);
}

TEST(GroupingRunWorked, SecondAttemptOverwritesTheFirst) {
    // The first attempt makes the same picks as in the test above, 6, 2, 3 against 1, 4, 5: sums
    // 640 and 560 deviate by 0.143. The second gives 610 and 590 and passes.
    const auto roster = NumberedRoster({"190", "230", "210", "190", "180", "200"});
    const auto outcome = RecordGroupingRun({"0.05", "6", "2"}, roster);
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"2", "1", "4"}));
    EXPECT_EQ(outcome.table.Weights(1), (Texts{"230", "190", "190"}));
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"6", "5", "3"}));
    EXPECT_EQ(outcome.table.Weights(2), (Texts{"200", "180", "210"}));
    // The passing attempt after one failure still reports number 1, so the number does not simply
    // count attempts.
    EXPECT_EQ(outcome.events, (Texts{"progress: 第1次分组", "progress: 第1次分组"}));
    EXPECT_EQ(outcome.seedAfter, SeedAfterDraws(0, 14 + 8));
}

TEST(GroupingRunWorked, DuplicateIdsUseTheFirstRowBearingThem) {
    const MemoryRoster roster({{"A", "100"}, {"B", "120"}, {"A", "140"}, {"C", "110"}});
    // Both A cells show 100, the first row's weight, and the balance uses it too: 210 against 220
    // deviates by 0.045 and passes at once. With 140 for the third row, either placement of it
    // would fail.
    const auto outcome = RecordGroupingRun({"0.05", "4", "2"}, roster);
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"C", "A"}));
    EXPECT_EQ(outcome.table.Weights(1), (Texts{"110", "100"}));
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"A", "B"}));
    EXPECT_EQ(outcome.table.Weights(2), (Texts{"100", "120"}));
    EXPECT_EQ(outcome.progress, (Texts{"第1次分组"}));
}

TEST(GroupingRunWorked, PoolEmptiesInTheMiddleOfACycle) {
    // The total of 4 sets the column count, 4 / 2 + 1, but not how many are dealt: all five
    // subjects are, so group 1 gets a third. Both sums are 300.
    const auto roster = NumberedRoster({"100", "100", "100", "150", "150"});
    const auto outcome = RecordGroupingRun({"0.05", "4", "2"}, roster);
    EXPECT_EQ(outcome.table.colCount, 3);
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"1", "2", "3"}));  // column 3 written beyond the count
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"5", "4"}));
    EXPECT_EQ(outcome.progress, (Texts{"第1次分组", "第1次分组"}));
}

TEST(GroupingRunWorked, GivesUpAfterMoreThanTheLimitOfFailures) {
    // Three weights of 150 and three of 250 cannot be split evenly: the closest sums are 550 and
    // 650, and 550 / 650 already deviates by 0.154, so every attempt fails.
    const auto roster = NumberedRoster({"150", "250", "150", "250", "150", "250"});
    const auto outcome = RecordGroupingRun({"0.05", "6", "2"}, roster);
    // Failure 100001 is the one that ends the run. This is an ASSERT because back() below needs a
    // filled list.
    ASSERT_EQ(outcome.progress.size(), 100001u);
    for (std::size_t i = 0; i < outcome.progress.size(); i += 9973) {
        EXPECT_EQ(outcome.progress[i], core::ProgressText(static_cast<std::int32_t>(i + 1)));
    }
    EXPECT_EQ(outcome.progress.back(), "第100001次分组");
    EXPECT_EQ(outcome.NonProgressEvents(), (Texts{std::string("message: ") + core::kMsgTooManyAttempts}));
    EXPECT_EQ(outcome.events.back(), std::string("message: ") + core::kMsgTooManyAttempts);
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"4", "2", "5"}));
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"6", "1", "3"}));
}

// ---- Input checks ---------------------------------------------------------------

struct CheckCase {
    const char* name;
    RunInputs inputs;
    std::vector<core::RosterRow> subjects;
    Texts events;
    std::optional<std::int32_t> colCount;  // nullopt: never set
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class GroupingRunChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(GroupingRunChecks, MessageSelectionAndColumnCount) {
    const auto& c = GetParam();
    const auto outcome = RecordGroupingRun(c.inputs, MemoryRoster(c.subjects));
    EXPECT_EQ(outcome.events, c.events);
    EXPECT_EQ(outcome.table.colCount, c.colCount);
    EXPECT_TRUE(outcome.table.cells.empty());
    EXPECT_EQ(outcome.seedAfter, 0u);  // nothing drawn
    EXPECT_FALSE(outcome.error);
}

const std::vector<core::RosterRow> kTwoSubjects = {{"1", "10"}, {"2", "10"}};
const std::string kEnterGroups = std::string("message: ") + core::kMsgEnterGroupCount;
const std::string kNotMultiple = std::string("message: ") + core::kMsgTotalNotMultiple;
const std::string kEmptyId = std::string("message: ") + core::kMsgEmptyId;
const std::string kEmptyWeight = std::string("message: ") + core::kMsgEmptyWeight;

// The column count shows the order of the checks: a refused group count or total leaves it unset,
// while roster faults are found after it is set, as 4 / 2 + 1 = 3 in EmptyWeight. An empty id is
// reported ahead of an empty weight in the same or a later row, and the first fault ends the run.
// The selected row counts the heading as row 0, so 2 is the second subject.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupingRunChecks,
    ::testing::Values(
        CheckCase{"ZeroGroups", {"0.05", "2", "0"}, kTwoSubjects, {kEnterGroups}, std::nullopt},
        CheckCase{"EmptyGroupCount", {"0.05", "2", ""}, kTwoSubjects, {kEnterGroups}, std::nullopt},
        CheckCase{"LettersForGroups", {"0.05", "2", "abc"}, kTwoSubjects, {kEnterGroups}, std::nullopt},
        CheckCase{"NotAMultiple", {"0.05", "7", "2"}, kTwoSubjects, {kNotMultiple}, std::nullopt},
        CheckCase{"BlankId", {"0.05", "2", "1"}, {{"1", "10"}, {" \t", "10"}}, {kEmptyId, "select: 2"}, 3},
        CheckCase{
            "EmptyWeight", {"0.05", "4", "2"}, {{"1", "10"}, {"2", "10"}, {"3", ""}}, {kEmptyWeight, "select: 3"}, 3},
        CheckCase{
            "IdCheckedBeforeLaterWeight", {"0.05", "2", "2"}, {{"", "10"}, {"2", ""}}, {kEmptyId, "select: 1"}, 2},
        CheckCase{"IdBeforeWeightInOneRow", {"0.05", "2", "2"}, {{"1", "10"}, {"", ""}}, {kEmptyId, "select: 2"}, 2}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GroupingRunChecks, ZeroOrNegativeTotalGivesOneColumnAndStillDeals) {
    for (const char* total : {"0", "-4"}) {
        // 0 / 2 + 1 is 1, but -4 / 2 + 1 would be -1; the expected count is 1 for both. The huge
        // tolerance lets 10 against 12 pass on the first attempt.
        const auto outcome = RecordGroupingRun({"1e5120", total, "2"}, NumberedRoster({"10", "12"}));
        EXPECT_EQ(outcome.table.colCount, 1) << total;
        EXPECT_EQ(outcome.progress, (Texts{"第1次分组"})) << total;
        EXPECT_EQ(outcome.table.Ids(1).size() + outcome.table.Ids(2).size(), 2u) << total;
    }
}

TEST(GroupingRunChecks, OneGroupPassesAtOnceWithAllSubjects) {
    // A single group has no neighbour to divide by, so even -1, which would fail any pair, passes.
    for (const char* tolerance : {"0.05", "-1", "0"}) {
        const auto outcome = RecordGroupingRun({tolerance, "6", "1"}, kSixSubjects);
        EXPECT_EQ(outcome.progress, (Texts{"第1次分组"}));
        EXPECT_EQ(outcome.table.Ids(1).size(), 6u);
        EXPECT_EQ(outcome.table.colCount, 7);
    }
}

TEST(GroupingRunChecks, WeightsCountAsTheIntegerReaderSeesThemButShowAsTyped) {
    // 20.5 counts 20, -20.5 counts +20, "x" counts 0 and $14 counts 20: all sums equal.
    const MemoryRoster roster({{"a", "20.5"}, {"b", "-20.5"}, {"c", "$14"}, {"d", "0x14"}});
    // One subject per group with tolerance 0: a single progress text means that all four sums came
    // out equal.
    const auto outcome = RecordGroupingRun({"0", "4", "4"}, roster);
    EXPECT_EQ(outcome.progress, (Texts{"第1次分组"}));
    Texts shown;
    for (int g = 1; g <= 4; ++g) shown.push_back(outcome.table.Weights(g).at(0));
    // Which group gets which subject depends on the draws, so the texts are compared sorted.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Texts{"$14", "-20.5", "0x14", "20.5"}));
}

TEST(GroupingRunChecks, RosterWithoutSubjectsCompletesAnEmptyAttempt) {
    const auto oneGroup = RecordGroupingRun({"0.05", "0", "1"}, MemoryRoster());
    EXPECT_EQ(oneGroup.progress, (Texts{"第1次分组"}));
    EXPECT_EQ(oneGroup.seedAfter, 0u);
    // Two empty groups hold 0 each, and 0 / 0 raises; with one group nothing is divided.
    const auto twoGroups = RecordGroupingRun({"0.05", "0", "2"}, MemoryRoster());
    EXPECT_EQ(twoGroups.error, "Invalid floating point operation");
}

// ---- Errors that stop the run ---------------------------------------------------

struct ErrorCase {
    const char* name;
    RunInputs inputs;
    std::vector<std::string> weights;
    const char* error;
    // False for errors raised before the column count is set, true for those the balance test
    // raises after dealing.
    bool colCountSet;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class GroupingRunErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GroupingRunErrors, RaisedWithTheirText) {
    const auto& c = GetParam();
    const auto outcome = RecordGroupingRun(c.inputs, NumberedRoster(c.weights));
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.NonProgressEvents().empty());
    EXPECT_TRUE(outcome.progress.empty());  // no progress for the attempt that raised
    EXPECT_EQ(outcome.table.colCount.has_value(), c.colCountSet);
}

// 268435456 groups are refused before dealing and 268435455 are not, which pins the limit. Under
// the tolerance 1e5120, 10 against 20 passes in either order, so the test goes on to the first
// group without a subject, whose sum 0 is the divisor.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupingRunErrors,
    ::testing::Values(
        ErrorCase{"NegativeGroupCount", {"0.05", "4", "-2"}, {"1", "2"}, "Range check error", false},
        ErrorCase{"GroupSumsTooLarge", {"0.05", "0", "268435456"}, {"1", "2"}, "Range check error", false},
        ErrorCase{"ToleranceOverflow", {"1e400", "2", "2"}, {"1", "2"}, "Floating point overflow", false},
        ErrorCase{"AllWeightsZero", {"0.05", "2", "2"}, {"0", "0"}, "Invalid floating point operation", true},
        ErrorCase{"WeightsNotNumbers", {"0.05", "2", "2"}, {"a", "b"}, "Invalid floating point operation", true},
        // More groups than subjects: group 3 receives nobody and divides group 2's sum.
        ErrorCase{"GroupWithoutSubject", {"1e5120", "0", "3"}, {"10", "20"}, "Floating point division by zero", true},
        ErrorCase{
            "HugeGroupCount", {"1e5120", "0", "268435455"}, {"10", "20"}, "Floating point division by zero", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GroupingRunErrors, CellsOfTheRaisingAttemptStay) {
    // Cells are written before the balance test, and the picks do not depend on the weights, so
    // they match FirstAttemptPasses, 14 draws included.
    const auto outcome = RecordGroupingRun({"0.05", "6", "2"}, NumberedRoster({"0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(outcome.error, "Invalid floating point operation");
    EXPECT_EQ(outcome.table.Ids(1), (Texts{"6", "2", "3"}));  // the first attempt's picks
    EXPECT_EQ(outcome.table.Ids(2), (Texts{"1", "4", "5"}));
    EXPECT_EQ(outcome.seedAfter, SeedAfterDraws(0, 14));
}

// Exhausted memory anywhere in the run is reported as the platform's memory error.
class RosterOutOfMemory : public core::Roster {
public:
    // Row 0 is the heading and row 1 reads normally, so the exception comes from the second
    // subject's cells.
    std::int32_t RowCount() const override { return 3; }
    std::string Cell(std::int32_t, std::int32_t row) const override {
        if (row == 2) throw std::bad_alloc();
        return "1";
    }
};

TEST(GroupingRunErrors, ExhaustedMemoryBecomesTheMemoryError) {
    const auto outcome = RecordGroupingRun({"0.05", "2", "2"}, RosterOutOfMemory());
    EXPECT_EQ(outcome.error, "Out of memory");
}

// ---- The balance test -----------------------------------------------------------

TEST(BalanceTest, NeighbouringSumsInExtendedPrecision) {
    struct Case {
        std::vector<double> sums;
        double tolerance;
        bool passes;
    };
    const Case cases[] = {
        {{95, 100}, 0.05, true},  // |1 - 0.95| in extended does not exceed the double 0.05
        {{105, 100}, 0.05, true},
        {{100, 95}, 0.05, false},     // about 0.0526
        {{100, 96, 92}, 0.05, true},  // only neighbours are compared
        {{100, 100, 80}, 0.05, false},
        {{1, 2}, 0.5, true},  // a deviation equal to the tolerance passes
        {{3, 3}, 0, true},
        {{3, 4}, 0, false},
        {{3, 3}, -0.5, false},
        {{1, 1e6}, std::numeric_limits<double>::infinity(), true},
        {{7}, -1, true},  // one group always passes
    };
    for (const auto& c : cases) {
        // The message reads sums[0] and back(), so a case without sums belongs in the next test.
        EXPECT_EQ(core::PassesBalanceTest(c.sums, static_cast<std::int64_t>(c.sums.size()), c.tolerance), c.passes)
            << c.sums[0] << " vs " << c.sums.back() << " tolerance " << c.tolerance;
    }
}

TEST(BalanceTest, ZeroDivisorRaisesTheDivisionError) {
    struct Case {
        std::vector<double> sums;
        std::int64_t groups;
        const char* error;
    };
    const Case cases[] = {
        {{5, 0}, 2, "Floating point division by zero"},
        {{0, 0}, 2, "Invalid floating point operation"},
        {{5}, 2, "Floating point division by zero"},  // groups beyond the stored ones hold 0
        {{}, 3, "Invalid floating point operation"},
    };
    for (const auto& c : cases) {
        try {
            core::PassesBalanceTest(c.sums, c.groups, 0.05);
            // Reached only if the call returns; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const core::RunError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(BalanceTest, AFailureBeforeTheZeroDivisorEndsTheTest) {
    EXPECT_FALSE(core::PassesBalanceTest(std::vector<double>{100, 50, 0}, 3, 0.05));
}

TEST(GroupSums, AddedInExtendedAndStoredAsDouble) {
    // From 2^53 on, doubles are 2 apart. 2^53 + 1 lies halfway and goes to 2^53; 2^53 + 3 lies
    // between + 2 and + 4 and goes to + 4, whose significand is even.
    EXPECT_EQ(core::AddWeight(0x1p53, 1), 0x1p53);  // a tie rounds to even
    EXPECT_EQ(core::AddWeight(0x1p53, 3), 0x1p53 + 4);
    EXPECT_EQ(core::AddWeight(10, -20), -10);
}

// ---- Runs across the process-wide source -----------------------------------------

TEST(GroupingRunSequence, ConsecutiveRunsContinueTheSequence) {
    const auto first = RecordGroupingRun({"0.05", "6", "2"}, kSixSubjects);
    // Roster and inputs are the same, so only the start seed can make the second table differ.
    const auto second = RecordGroupingRun({"0.05", "6", "2"}, kSixSubjects, first.seedAfter);
    EXPECT_NE(second.table.cells, first.table.cells);
    EXPECT_NE(second.seedAfter, first.seedAfter);
}

}  // namespace

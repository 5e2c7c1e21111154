// The core's grouping run and the step-by-step run of the benchmarks must leave
// exactly the same traces: the step-by-step run is the benchmarks' yardstick,
// and this test is what keeps it (and the core's shortcuts) honest.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "tests/support/recording_run.h"
#include "tests/support/step_by_step_run.h"

namespace {

using core::MemoryRoster;
using core::RosterRow;
using testing_support::NumberedRoster;
using testing_support::RecordGroupingRun;
using testing_support::RecordRun;
using testing_support::RunInputs;
using testing_support::RunOutcome;

RunOutcome RecordStepByStepRun(const RunInputs& inputs, const core::Roster& roster, std::uint32_t seed) {
    return RecordRun(testing_support::StepByStepGroupingRun, inputs, roster, seed);
}

// Event logs can hold 100001 progress texts: report the first difference only.
void ExpectSameEvents(const std::vector<std::string>& core, const std::vector<std::string>& steps) {
    const std::size_t common = std::min(core.size(), steps.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (core[i] != steps[i]) {
            ADD_FAILURE() << "event " << i << ": core \"" << core[i] << "\", step by step \"" << steps[i] << "\"";
            return;
        }
    }
    EXPECT_EQ(core.size(), steps.size()) << "number of events";
}

void ExpectSameOutcome(const RunInputs& inputs, const core::Roster& roster, std::uint32_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const RunOutcome core = RecordGroupingRun(inputs, roster, seed);
    const RunOutcome steps = RecordStepByStepRun(inputs, roster, seed);
    ExpectSameEvents(core.events, steps.events);
    EXPECT_EQ(core.error, steps.error);
    EXPECT_EQ(core.seedAfter, steps.seedAfter);
    EXPECT_EQ(core.table.colCount, steps.table.colCount);
    EXPECT_EQ(core.table.colCountWrites, steps.table.colCountWrites);
    EXPECT_EQ(core.table.cells, steps.table.cells);

    // Asking for the outcome, with the default test named, changes nothing.
    const RunOutcome withOutcome =
        testing_support::RecordGroupingRunWith(inputs, roster, core::BalanceRule::kNeighbouringGroups, seed).run;
    ExpectSameEvents(withOutcome.events, steps.events);
    EXPECT_EQ(withOutcome.error, steps.error);
    EXPECT_EQ(withOutcome.seedAfter, steps.seedAfter);
    EXPECT_EQ(withOutcome.table.cells, steps.table.cells);
}

// 0 is the program start; the others are arbitrary points of the sequence.
const std::uint32_t kSeeds[] = {0u, 0x12345678u, 987654321u, 0x80000000u, 0xFFFFFFFFu, 2024u};

struct EquivalenceCase {
    const char* name;
    RunInputs inputs;
    std::vector<RosterRow> subjects;
};

void PrintTo(const EquivalenceCase& c, std::ostream* os) { *os << c.name; }

std::vector<RosterRow> Numbered(const std::vector<std::string>& weights) {
    std::vector<RosterRow> subjects;
    for (std::size_t i = 0; i < weights.size(); ++i) subjects.push_back({std::to_string(i + 1), weights[i]});
    return subjects;
}

class SameOutcome : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(SameOutcome, FromSeveralSeeds) {
    const auto& c = GetParam();
    const MemoryRoster roster(c.subjects);
    for (std::uint32_t seed : kSeeds) ExpectSameOutcome(c.inputs, roster, seed);
}

const auto kSixWeights = Numbered({"180", "220", "200", "200", "210", "190"});

INSTANTIATE_TEST_SUITE_P(
    Cases, SameOutcome,
    ::testing::Values(
        // Runs that deal and pass, after one or several attempts.
        EquivalenceCase{"FirstAttemptPasses", {"0.05", "6", "2"}, kSixWeights},
        EquivalenceCase{
            "SecondAttemptPasses", {"0.05", "6", "2"}, Numbered({"190", "230", "210", "190", "180", "200"})},
        EquivalenceCase{"TightTolerance",
                        {"0.002", "12", "3"},
                        Numbered({"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"})},
        EquivalenceCase{"DuplicateIds", {"0.05", "4", "2"}, {{"A", "100"}, {"B", "120"}, {"A", "140"}, {"C", "110"}}},
        EquivalenceCase{"IdsDifferingOnlyInCaseAndBlanks",
                        {"0.5", "4", "2"},
                        {{"a", "100"}, {"A", "120"}, {" a", "140"}, {"a ", "110"}}},
        EquivalenceCase{"PoolEmptiesMidCycle", {"0.05", "4", "2"}, Numbered({"100", "100", "100", "150", "150"})},
        EquivalenceCase{"MoreRowsThanTotal", {"0.2", "2", "2"}, Numbered({"10", "11", "12", "13", "14", "15", "16"})},
        EquivalenceCase{"OneGroup", {"-1", "6", "1"}, kSixWeights},
        EquivalenceCase{"ZeroTotal", {"1e5120", "0", "3"}, Numbered({"10", "12", "14", "16"})},
        EquivalenceCase{"NegativeTotal", {"1e5120", "-4", "2"}, Numbered({"10", "12"})},
        EquivalenceCase{"HugeTotalInOneGroup", {"0.05", "2147483647", "1"}, Numbered({"10", "12", "14"})},
        EquivalenceCase{
            "LenientWeights", {"0", "4", "4"}, {{"a", "20.5"}, {"b", "-20.5"}, {"c", "$14"}, {"d", "0x14"}}},
        EquivalenceCase{"NegativeAndHexWeights",
                        {"0.3", "6", "3"},
                        {{"1", "-50"}, {"2", "$FFFFFFFF"}, {"3", "x10"}, {"4", "-7"}, {"5", "12abc"}, {"6", "\t8"}}},
        EquivalenceCase{"ToleranceWithTrailingBlankReadsAsFive", {"0.05 ", "6", "3"}, kSixWeights},
        // Runs that give up after more than the limit of failures.
        EquivalenceCase{"LimitReached", {"0.05", "6", "2"}, Numbered({"150", "250", "150", "250", "150", "250"})},
        EquivalenceCase{"NegativeToleranceReachesTheLimit", {"-0.5", "2", "2"}, Numbered({"10", "10"})},
        EquivalenceCase{"ZeroToleranceUnequalWeights", {"", "2", "2"}, Numbered({"1", "2"})},
        // Input checks.
        EquivalenceCase{"ZeroGroups", {"0.05", "6", "0"}, kSixWeights},
        EquivalenceCase{"EmptyGroupCount", {"0.05", "6", ""}, kSixWeights},
        EquivalenceCase{"NotAMultiple", {"0.05", "7", "2"}, kSixWeights},
        EquivalenceCase{"BlankId", {"0.05", "4", "2"}, {{"1", "10"}, {" \t", "10"}, {"3", "10"}, {"4", "10"}}},
        EquivalenceCase{"EmptyWeight", {"0.05", "4", "2"}, {{"1", "10"}, {"2", "10"}, {"3", ""}, {"4", "10"}}},
        EquivalenceCase{"EmptyIdBeforeLaterEmptyWeight", {"0.05", "2", "2"}, {{"", "10"}, {"2", ""}}},
        EquivalenceCase{"EmptyIdAndWeightInOneRow", {"0.05", "2", "2"}, {{"1", "10"}, {"", " "}}},
        EquivalenceCase{"NoSubjectsOneGroup", {"0.05", "0", "1"}, {}},
        // Errors that stop the run.
        EquivalenceCase{"NoSubjectsTwoGroups", {"0.05", "0", "2"}, {}},
        EquivalenceCase{"NegativeGroupCount", {"0.05", "4", "-2"}, Numbered({"1", "2"})},
        EquivalenceCase{"GroupCountTooLarge", {"0.05", "0", "268435456"}, Numbered({"1", "2"})},
        EquivalenceCase{"ToleranceOverflow", {"1e400", "2", "2"}, Numbered({"1", "2"})},
        EquivalenceCase{"AllWeightsZero", {"0.05", "6", "2"}, Numbered({"0", "0", "0", "0", "0", "0"})},
        EquivalenceCase{"AllWeightsZeroOneGroup", {"0.05", "6", "1"}, Numbered({"0", "0", "0", "0", "0", "0"})},
        EquivalenceCase{"WeightsNotNumbers", {"0.05", "2", "2"}, Numbered({"a", "b"})},
        EquivalenceCase{
            "ZeroDividendAfterPassingPairs", {"1e5120", "6", "3"}, Numbered({"5", "5", "5", "5", "0", "0"})},
        EquivalenceCase{"MoreGroupsThanSubjects", {"1e5120", "0", "5"}, Numbered({"10", "20", "30"})},
        EquivalenceCase{"FailureBeforeZeroDivisor", {"0.05", "0", "5"}, Numbered({"100", "50", "30"})}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Generated rosters: 1 to 300 subjects, duplicate IDs, weights of every kind the
// readers accept, now and then a blank cell; run from several seeds.
struct GeneratedRun {
    RunInputs inputs;
    std::vector<RosterRow> subjects;
};

GeneratedRun Generate(std::mt19937& gen) {
    auto below = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    GeneratedRun run;
    const int count = 1 + below(below(4) == 0 ? 300 : 40);
    const int distinctIds = 1 + below(count);  // fewer IDs than subjects gives duplicates
    for (int i = 0; i < count; ++i) {
        std::string id = "S" + std::to_string(1 + below(distinctIds));
        if (below(25) == 0) id = " " + id;
        std::string weight = std::to_string(150 + below(150));
        switch (below(40)) {
            case 0: weight += ".5"; break;
            case 1: weight = "-" + weight; break;
            case 2: weight = "n/a"; break;
            case 3: weight = "$" + std::to_string(100 + below(100)); break;
            default: break;
        }
        if (below(150) == 0) (below(2) ? id : weight) = below(2) ? "" : "  ";
        run.subjects.push_back({id, weight});
    }
    const int groups = 1 + below(std::min(count, 8));
    const int total = below(10) == 0 ? count + 1 : count - count % groups;
    // Loose enough that no generated run approaches the limit of failures.
    static const char* const kTolerances[] = {"0.2", "0.5", "1", "0.3"};
    const char* tolerance = groups * 4 <= count ? "0.05" : kTolerances[below(4)];
    run.inputs = {tolerance, std::to_string(total), std::to_string(groups)};
    return run;
}

TEST(SameOutcomeGenerated, RandomRostersFromSeveralSeeds) {
    std::mt19937 gen(20240611u);
    for (int n = 0; n < 40; ++n) {
        const GeneratedRun run = Generate(gen);
        SCOPED_TRACE("generated run " + std::to_string(n) + ": " + std::to_string(run.subjects.size()) +
                     " subjects, total " + run.inputs.total + ", groups " + run.inputs.groupCount + ", tolerance " +
                     run.inputs.tolerance);
        const MemoryRoster roster(run.subjects);
        for (std::uint32_t seed : {0u, static_cast<std::uint32_t>(gen()), static_cast<std::uint32_t>(gen())}) {
            ExpectSameOutcome(run.inputs, roster, seed);
        }
    }
}

// The process-wide source carries over from one run to the next.
TEST(SameOutcomeGenerated, ConsecutiveRunsOnTheSameRoster) {
    const MemoryRoster roster(kSixWeights);
    std::uint32_t seed = 0;
    for (int run = 0; run < 20; ++run) {
        const RunInputs inputs{"0.02", "6", "2"};
        ExpectSameOutcome(inputs, roster, seed);
        seed = RecordGroupingRun(inputs, roster, seed).seedAfter;
    }
}

// Counting decimals, the core and the step-by-step run leave the same traces
// too: the same sums decide the same attempts, and a weight or a sum beyond
// the double range raises the same error at the same point.
TEST(SameOutcomeDecimal, RandomDecimalRostersFromSeveralSeeds) {
    std::mt19937 gen(20261224u);
    auto below = [&gen](int n) { return static_cast<int>(gen() % static_cast<std::uint32_t>(n)); };
    int withGroups = 0, errorBeforeDrawing = 0, errorWhileDealing = 0;
    for (int n = 0; n < 60; ++n) {
        const int count = 1 + below(14);
        std::vector<RosterRow> subjects;
        bool special = false;
        for (int s = 0; s < count; ++s) {
            std::string weight = std::to_string(190 + below(20)) + "." + std::to_string(below(100));
            switch (below(24)) {
                case 0: weight = "25kg"; break;
                case 1: weight = "1e400"; break;    // beyond the double range
                case 2: weight = "1.5e308"; break;  // two in a group overflow the sum
                case 3: weight = "0"; break;
                case 4: weight = "-0.5"; break;
                default: break;
            }
            special = special || weight.find('.') == std::string::npos || weight[0] == '-' || weight.size() > 6;
            // Some repeated IDs: their own weights are never counted.
            subjects.push_back({below(8) == 0 && s > 0 ? std::to_string(below(s) + 1) : std::to_string(s + 1), weight});
        }
        const int groups = 1 + below(std::min(count, 4));
        // Odd weights pass only an infinite tolerance ("1e5120") in reasonable
        // time; weights of 190 to 210 g pass 0.1 or 0.3 soon.
        const char* tolerance = special ? "1e5120" : (below(2) == 0 ? "0.1" : "0.3");
        const RunInputs inputs{tolerance, std::to_string(count - count % groups), std::to_string(groups)};
        SCOPED_TRACE("decimal run " + std::to_string(n));
        const MemoryRoster roster(subjects);
        for (std::uint32_t seed : {0u, static_cast<std::uint32_t>(gen())}) {
            const RunOutcome core =
                testing_support::RecordGroupingRunCounting(inputs, roster, core::WeightReading::kDecimal,
                                                           core::BalanceRule::kNeighbouringGroups, seed)
                    .run;
            const RunOutcome steps = RecordRun(
                [](const std::string& t, const std::string& total, const std::string& g, const core::Roster& r,
                   core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
                    testing_support::StepByStepGroupingRunCounting(t, total, g, r, table, sinks, random,
                                                                   core::WeightReading::kDecimal);
                },
                inputs, roster, seed);
            ExpectSameEvents(core.events, steps.events);
            EXPECT_EQ(core.error, steps.error);
            EXPECT_EQ(core.seedAfter, steps.seedAfter);
            EXPECT_EQ(core.table.cells, steps.table.cells);
            if (!core.error)
                ++withGroups;
            else if (core.table.cells.empty())
                ++errorBeforeDrawing;
            else
                ++errorWhileDealing;
        }
    }
    // The generated rosters reach every ending.
    EXPECT_GT(withGroups, 20);
    EXPECT_GT(errorBeforeDrawing, 5);
    EXPECT_GT(errorWhileDealing, 0);
}

// Two weights of 1e308 in one group overflow its sum; apart they leave a group
// of small weights that fails the test. So attempts fail until one deals both
// into one group: the cells of the failed attempts stay behind that attempt's.
TEST(SameOutcomeDecimal, ASumOverflowingAfterFailedAttemptsLeavesTheSameCells) {
    const MemoryRoster roster(Numbered({"1e308", "1e308", "1", "1", "1", "1"}));
    const RunInputs inputs{"0.05", "6", "3"};
    int afterFailures = 0;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RunOutcome core =
            testing_support::RecordGroupingRunCounting(inputs, roster, core::WeightReading::kDecimal,
                                                       core::BalanceRule::kNeighbouringGroups, seed)
                .run;
        const RunOutcome steps = RecordRun(
            [](const std::string& t, const std::string& total, const std::string& g, const core::Roster& r,
               core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
                testing_support::StepByStepGroupingRunCounting(t, total, g, r, table, sinks, random,
                                                               core::WeightReading::kDecimal);
            },
            inputs, roster, seed);
        EXPECT_EQ(core.error, std::optional<std::string>(core::kFloatOverflow));
        ExpectSameEvents(core.events, steps.events);
        EXPECT_EQ(core.error, steps.error);
        EXPECT_EQ(core.seedAfter, steps.seedAfter);
        EXPECT_EQ(core.table.cells, steps.table.cells);
        if (!core.progress.empty()) ++afterFailures;
    }
    EXPECT_GT(afterFailures, 5);
}

}  // namespace

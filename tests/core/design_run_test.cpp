// Runs given a design: strata dealt from their own pools, measures judged
// beside the weight, and the seed's source.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/design_messages.h"
#include "core/design_run.h"
#include "core/grouping_run.h"
#include "core/run_error.h"
#include "tests/support/design_roster.h"
#include "tests/support/recording_run.h"
#include "tests/support/stratified_oracle.h"

namespace {

using core::BalanceRule;
using core::ColumnRole;
using core::Design;
using core::SeedSource;
using core::WeightReading;
using testing_support::MeasureColumn;
using testing_support::NoteColumn;
using testing_support::RecordDesignedRun;
using testing_support::RecordGroupingRun;
using testing_support::RunInputs;
using testing_support::StratumColumn;
using testing_support::TableRoster;
using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// Twelve rats: six of each sex, in two batches, weights near 200 g.
TableRoster TwelveRats() {
    // Odd rows are one sex and even rows the other, and each pairing of sex and batch has three
    // rats, so the roster splits evenly into 2, 3 or 6 groups by sex and into 3 by sex and batch.
    // The spaces in rows 3 and 4 are deliberate: those cells must join the strata of their trimmed
    // text while still being recorded as typed.
    return TableRoster({"编号", "体重", "性别", "批次", "备注"}, {{"1", "201", "雌", "A", "x"},
                                                                  {"2", "199", "雄", "A", ""},
                                                                  {"3", "210", " 雌", "B", ""},
                                                                  {"4", "190", "雄 ", "B", ""},
                                                                  {"5", "205", "雌", "A", ""},
                                                                  {"6", "195", "雄", "B", ""},
                                                                  {"7", "202", "雌", "B", ""},
                                                                  {"8", "198", "雄", "A", ""},
                                                                  {"9", "207", "雌", "A", ""},
                                                                  {"10", "193", "雄", "B", ""},
                                                                  {"11", "200", "雌", "B", ""},
                                                                  {"12", "200", "雄", "A", ""}});
}

// The stratum of each member of each group, member column by member column,
// from the run's outcome.
std::vector<std::vector<std::uint32_t>> StrataOfMembers(const core::GroupingOutcome& o) {
    // Needs an outcome that carries a design record: o.design is dereferenced for each pick.
    std::vector<std::vector<std::uint32_t>> byGroup(static_cast<std::size_t>(o.parameters.groupCount));
    for (std::size_t n = 0; n < o.picks.size(); ++n) {
        // Picks go round the groups in turn, so pick n belongs to group n % groups: with 3 groups,
        // picks 0, 3, 6 and 9 are group 0. A pick is a row number counted from 1, while
        // stratumOfRow is indexed from 0, hence the - 1.
        byGroup[n % byGroup.size()].push_back(o.design->stratumOfRow[o.picks[n] - 1]);
    }
    return byGroup;
}

// ---- Dealing with strata -------------------------------------------------------

TEST(StratifiedDealing, EveryGroupHoldsTheSameNumberOfEachStratumShownStratumByStratum) {
    struct Case {
        std::vector<core::DesignColumn> columns;
        std::string groups;
        std::vector<Texts> strata;            // in order of first appearance
        std::vector<std::uint32_t> perGroup;  // members of each stratum in every group
    };
    // The members per group follow from the roster: 6 of each sex over 2, 3 or 6 groups gives 3, 2
    // or 1. With batch added there are four strata of 3, and 3 groups take one of each.
    const Case cases[] = {
        {{StratumColumn("性别"), NoteColumn("批次")}, "2", {{"雌"}, {"雄"}}, {3, 3}},
        {{StratumColumn("性别"), NoteColumn("批次")}, "3", {{"雌"}, {"雄"}}, {2, 2}},
        {{StratumColumn("性别"), NoteColumn("批次")}, "6", {{"雌"}, {"雄"}}, {1, 1}},
        // Two stratum columns: their combinations, in the order they first appear.
        {{StratumColumn("性别"), StratumColumn("批次")},
         "3",
         {{"雌", "A"}, {"雄", "A"}, {"雌", "B"}, {"雄", "B"}},
         {1, 1, 1, 1}},
    };
    const TableRoster roster = TwelveRats();
    for (const Case& c : cases) {
        Design design;
        design.columns = c.columns;
        const auto run = RecordDesignedRun({"0.2", "12", c.groups}, roster, design);
        ASSERT_TRUE(run.outcome) << c.groups;
        ASSERT_TRUE(run.outcome->design);
        EXPECT_EQ(run.outcome->design->strata, c.strata);
        // Stops the case here if a column is missing, since the next checks index columnTexts by
        // design column first and by row from 0 second: [0][2] is the sex cell of row 3.
        ASSERT_EQ(run.outcome->design->columnTexts.size(), c.columns.size());
        EXPECT_EQ(run.outcome->design->columnTexts[0][2], " 雌");  // as typed, untrimmed
        EXPECT_EQ(run.outcome->design->columnTexts[1][0], "A");    // a note column too
        for (const auto& members : StrataOfMembers(*run.outcome)) {
            // Stratum by stratum: stratum s fills member columns perGroup[0] + … + perGroup[s-1] + 1 on.
            std::vector<std::uint32_t> expected;
            // For perGroup {3, 3} this builds 0, 0, 0, 1, 1, 1. Comparing the whole sequence
            // checks the order of the member columns as well as the count of each stratum.
            for (std::uint32_t s = 0; s < c.perGroup.size(); ++s) expected.insert(expected.end(), c.perGroup[s], s);
            EXPECT_EQ(members, expected) << c.groups;
        }
        EXPECT_FALSE(run.run.error);
    }
}

// A design that cannot change the result must not change the draws either. Both runs start from
// seed 77, so one additional draw on the designed path would show in seedAfter even if the groups
// came out the same.
TEST(StratifiedDealing, OneStratumIsDealtExactlyAsARunWithoutADesign) {
    // All rats of one sex, a note column and a measure that always balances:
    // the same draws, cells and progress as the run without a design.
    const auto plainRoster = testing_support::NumberedRoster({"190", "230", "210", "190", "180", "200"});
    Rows rows;
    for (std::int32_t r = 1; r <= 6; ++r)
        rows.push_back({plainRoster.Cell(0, r), plainRoster.Cell(1, r), "雌", "7", "笼1"});
    const TableRoster roster({"编号", "体重", "性别", "体积", "备注"}, rows);
    Design design;
    // Each rat measures 7, so equal groups have equal sums (21 against 21 for two groups of three)
    // and a deviation of 0, which does not exceed the tolerance of 0. The measure is therefore
    // judged on each attempt without rejecting one.
    design.columns = {StratumColumn("性别"), MeasureColumn("体积", "0"), NoteColumn("备注")};
    // With a single stratum, the sums within it are the group sums themselves, so this additional
    // test can only agree with the overall one.
    design.balanceWithinStrata = true;
    for (const RunInputs& inputs :
         {RunInputs{"0.05", "6", "2"}, RunInputs{"0.05", "6", "3"}, RunInputs{"0.01", "6", "2"}}) {
        const auto plain = RecordGroupingRun(inputs, plainRoster, 77);
        const auto designed = RecordDesignedRun(inputs, roster, design, BalanceRule::kNeighbouringGroups, 77);
        EXPECT_EQ(designed.run.events, plain.events);
        EXPECT_EQ(designed.run.table.cells, plain.table.cells);
        EXPECT_EQ(designed.run.seedAfter, plain.seedAfter);
    }
}

// Note columns neither split the roster nor judge an attempt, so a design made only of them counts
// as plain. The run must then match the undesigned one in events, cells and draws, and must leave
// no design record in its outcome.
TEST(StratifiedDealing, ADesignOfNotesOnlyIsTheRunWithoutADesign) {
    const auto plainRoster = testing_support::NumberedRoster({"150", "250", "150", "250", "150", "250"});
    Rows rows;
    for (std::int32_t r = 1; r <= 6; ++r) rows.push_back({plainRoster.Cell(0, r), plainRoster.Cell(1, r), "", "笼1"});
    const TableRoster roster({"编号", "体重", "备注", "笼位"}, rows);
    Design design;
    design.columns = {NoteColumn("备注"), NoteColumn("笼位")};
    design.balanceWithinStrata = true;  // nothing to balance within
    ASSERT_TRUE(design.IsPlain());
    // The two tolerances take the run down both endings. At 0.5 a split of 550 against 650 passes;
    // at 0.05 no split can, because three weights of 150 or 250 never add up to the 600 an even
    // split needs, so the run goes to its attempt limit.
    for (const RunInputs& inputs : {RunInputs{"0.5", "6", "2"}, RunInputs{"0.05", "6", "2"}}) {
        const auto plain = RecordGroupingRun(inputs, plainRoster, 5);
        const auto designed = RecordDesignedRun(inputs, roster, design, BalanceRule::kNeighbouringGroups, 5);
        EXPECT_EQ(designed.run.events, plain.events);
        EXPECT_EQ(designed.run.table.cells, plain.table.cells);
        EXPECT_EQ(designed.run.seedAfter, plain.seedAfter);
        // The run at 0.05 ends without an outcome, so there is a record to look at only for the
        // passing one.
        if (designed.outcome) {
            EXPECT_FALSE(designed.outcome->design);
        }
        EXPECT_FALSE(designed.closest);  // the plain run keeps no closest attempt
    }
    Design notPlain = design;
    // The unary + turns each captureless lambda into a plain function pointer. Without it the
    // lambdas would have four different types and the braced list could not be deduced for the
    // loop.
    for (auto change : {+[](Design& d) { d.columns[0].role = ColumnRole::kStratum; },
                        +[](Design& d) { d.columns[1].role = ColumnRole::kMeasure; },
                        +[](Design& d) { d.weights = WeightReading::kDecimal; },
                        +[](Design& d) { d.seed.source = SeedSource::kTyped; }}) {
        // Starting again from the plain design keeps the changes apart, so each one is shown to be
        // enough by itself to make the design not plain.
        notPlain = design;
        change(notPlain);
        EXPECT_FALSE(notPlain.IsPlain());
    }
}

// These cases fix the order of the checks as well as their messages: IDs over all rows first, then
// stratum cells, then the stratum sizes. A fault in a cell also selects its row, while a stratum
// of the wrong size belongs to no single row and gives a message only.
TEST(StratifiedDealing, RefusedBeforeAnyDraw) {
    struct Case {
        std::string name;
        Rows rows;
        std::string groups;
        Texts events;
    };
    // Several cases hold more than one fault, to show which is reported. In the second, one
    // stratum has 3 members and a later one has 1, neither a multiple of 2, and the one that
    // appears first is named. In the third, rows 3 and 4 are both blank and only row 3 is named.
    // In the fourth, the blank ID in row 2 wins over the empty stratum cell in row 1.
    const Case cases[] = {
        {"a stratum of 3 in 2 groups",
         {{"1", "200", "雌"},
          {"2", "200", "雄"},
          {"3", "200", "雌"},
          {"4", "200", "雄"},
          {"5", "200", "雌"},
          {"6", "200", "雄"}},
         "2",
         {"message: " + core::StratumNotDivisibleMessage({"雌"}, 3)}},
        {"the first stratum that cannot be split is named",
         {{"1", "200", "雌"},
          {"2", "200", "雄"},
          {"3", "200", "雄"},
          {"4", "200", "雄"},
          {"5", "200", "雌"},
          {"6", "200", "幼"}},
         "2",
         {"message: " + core::StratumNotDivisibleMessage({"雄"}, 3)}},
        {"an empty stratum cell names its row and column",
         {{"1", "200", "雌"}, {"2", "200", "雄"}, {"3", "200", "  "}, {"4", "200", ""}},
         "2",
         {"message: " + core::EmptyStratumCellMessage(3, "性别"), "select: 3"}},
        {"an empty ID is reported before any stratum cell",
         {{"1", "200", ""}, {" ", "200", "雄"}},
         "2",
         {std::string("message: ") + core::kMsgEmptyId, "select: 2"}},
    };
    for (const Case& c : cases) {
        const TableRoster roster({"编号", "体重", "性别"}, c.rows);
        Design design;
        design.columns = {StratumColumn("性别")};
        const auto run = RecordDesignedRun({"0.05", std::to_string(c.rows.size()), c.groups}, roster, design,
                                           BalanceRule::kNeighbouringGroups, 5);
        EXPECT_EQ(run.run.events, c.events) << c.name;
        // The run was started from seed 5, so finding 5 afterwards shows that the refusal came
        // before the random source was used.
        EXPECT_EQ(run.run.seedAfter, 5u) << c.name;  // nothing drawn
        EXPECT_FALSE(run.outcome) << c.name;
    }
    EXPECT_EQ(core::EmptyStratumCellMessage(3, "性别"), "第3行的“性别”为空，不能分层!");
    EXPECT_EQ(core::StratumNotDivisibleMessage({"雌", "A"}, 7), "分层“雌/A”有7个，不是组数的倍数，不能分组!");
    // A blank heading falls back to the column's position. The index counts from 0 and the name
    // from 1, so index 4 becomes column 5.
    EXPECT_EQ(core::ColumnName("  ", 4), "第5列");
}

// Runs the same roster and seeds with the option off and on. The group totals must agree in both
// settings, while the sums within each sex are held equal only when the option is on.
TEST(StratifiedDealing, BalanceWithinStrataRejectsAttemptsWhoseStrataAreUneven) {
    // Females weigh 100 or 300, males 300 or 100: a split can balance the
    // groups overall while each sex is uneven within them.
    const TableRoster roster({"编号", "体重", "性别"}, {{"1", "100", "雌"},
                                                        {"2", "300", "雌"},
                                                        {"3", "300", "雄"},
                                                        {"4", "100", "雄"},
                                                        {"5", "100", "雌"},
                                                        {"6", "300", "雌"},
                                                        {"7", "300", "雄"},
                                                        {"8", "100", "雄"}});
    Design design;
    design.columns = {StratumColumn("性别")};
    for (const bool within : {false, true}) {
        // What the option rules out: one group may take both females of 300 and both males of 100,
        // 600 + 200 = 800, against 200 + 600 = 800 in the other. The totals are equal, yet the
        // females weigh 600 against 200.
        design.balanceWithinStrata = within;
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            // A tolerance of 0 lets only exactly equal sums pass, which is why the checks below
            // can compare whole numbers with ==. Even splits exist, with each group taking one 100
            // and one 300 of each sex, so the run still finds groups.
            const auto run = RecordDesignedRun({"0", "8", "2"}, roster, design, BalanceRule::kNeighbouringGroups, seed);
            ASSERT_TRUE(run.outcome);
            // Per group and sex: the weights placed.
            int sums[2][2] = {{0, 0}, {0, 0}};  // [group][stratum]
            const auto& o = *run.outcome;
            for (std::size_t n = 0; n < o.picks.size(); ++n) {
                // Stratum numbers follow first appearance, so index 0 is the sex of row 1 and
                // index 1 the sex of row 3.
                sums[n % 2][o.design->stratumOfRow[o.picks[n] - 1]] += o.roster[o.picks[n] - 1].weight;
            }
            EXPECT_EQ(sums[0][0] + sums[0][1], sums[1][0] + sums[1][1]);
            if (within) {
                EXPECT_EQ(sums[0][0], sums[1][0]) << seed;
                EXPECT_EQ(sums[0][1], sums[1][1]) << seed;
            }
        }
    }
}

// ---- Measures -------------------------------------------------------------------

TEST(DesignMeasures, ASecondMeasureFailsAnAttemptTheWeightPasses) {
    // From seed 0 the first attempt places 6, 2, 3 and 1, 4, 5: weights 610 and
    // 590 pass 0.05. Tumour volumes 10 for 1, 4, 5 and 30 for the others fail it.
    const Texts weights{"180", "220", "200", "200", "210", "190"};
    // The first attempt adds up to 90 against 30, and 1 - 30/90 = 0.67 is over the tolerance of
    // 0.5. Any split that mixes the two volumes gives 70 against 50, which is within it whichever
    // sum is the divisor: 0.29 or 0.4.
    const Texts volumes{"10", "30", "30", "10", "10", "30"};
    Rows rows;
    for (std::size_t i = 0; i < 6; ++i) rows.push_back({std::to_string(i + 1), weights[i], volumes[i]});
    const TableRoster roster({"编号", "体重", "瘤体积"}, rows);
    // With two groups the only neighbouring pair is also the only pair, so both rules must accept
    // and reject the same attempts.
    for (const BalanceRule rule : {BalanceRule::kNeighbouringGroups, BalanceRule::kEveryPair}) {
        Design design;
        const auto plain = RecordDesignedRun({"0.05", "6", "2"}, roster, design, rule);
        // Checks the premise first: judged on weight alone, the run stops at its first attempt.
        // The count above 1 further down can then only come from the measure.
        EXPECT_EQ(plain.run.progress, (Texts{"第1次分组"}));
        design.columns = {MeasureColumn("瘤体积", "0.5")};
        const auto designed = RecordDesignedRun({"0.05", "6", "2"}, roster, design, rule);
        ASSERT_TRUE(designed.outcome);
        EXPECT_GT(designed.outcome->parameters.attempts, 1);
        ASSERT_EQ(designed.outcome->design->measures.size(), 1u);
        const auto& measure = designed.outcome->design->measures[0];
        EXPECT_EQ(measure.texts, volumes);
        EXPECT_EQ(measure.tolerance, 0.5);
        double sums[2] = {0, 0};
        // The values are stored by roster row, not by dealing order, so they are looked up through
        // the pick before being added to its group.
        for (std::size_t n = 0; n < 6; ++n) sums[n % 2] += measure.values[designed.outcome->picks[n] - 1];
        EXPECT_LE(std::fabs(1 - sums[0] / sums[1]), 0.5);
        EXPECT_LE(std::fabs(1 - sums[1] / sums[0]), 0.5);
    }
}

// Each bad cell sits in row 2 behind a good row 1, so the messages have to name the right row.
// Text the reader gets no number from, or a decimal it reads only in part, is refused with a
// message and a selected row. A value beyond the double range ends the run with the overflow error
// instead and writes no event.
TEST(DesignMeasures, CellsThatCannotBeCountedEndTheRunBeforeAnyDraw) {
    struct Case {
        std::string cell;
        WeightReading reading;
        Texts events;
        std::optional<std::string> error;
    };
    const std::string notANumber = "message: " + core::MeasureNotANumberMessage(2, "体积");
    const std::string notComplete = "message: " + core::MeasureNotCompleteMessage(2, "体积");
    const Case cases[] = {
        {"", WeightReading::kDecimal, {notANumber, "select: 2"}, {}},
        {"  ", WeightReading::kWholeNumber, {notANumber, "select: 2"}, {}},
        {"abc", WeightReading::kWholeNumber, {notANumber, "select: 2"}, {}},
        {"-", WeightReading::kWholeNumber, {notANumber, "select: 2"}, {}},
        {"mm3", WeightReading::kDecimal, {notANumber, "select: 2"}, {}},
        {"20.5g", WeightReading::kDecimal, {notComplete, "select: 2"}, {}},
        {"1e400", WeightReading::kDecimal, {}, core::kFloatOverflow},
    };
    for (const Case& c : cases) {
        const TableRoster roster({"编号", "体重", "体积"}, {{"1", "200", "5"}, {"2", "200", c.cell}});
        Design design;
        design.columns = {MeasureColumn("体积", "0.1", c.reading)};
        const auto run = RecordDesignedRun({"0.05", "2", "2"}, roster, design, BalanceRule::kNeighbouringGroups, 9);
        EXPECT_EQ(run.run.events, c.events) << c.cell;
        EXPECT_EQ(run.run.error, c.error) << c.cell;
        // Seed 9 is still in place, so the column was read before the first draw.
        EXPECT_EQ(run.run.seedAfter, 9u) << c.cell;
    }
    EXPECT_EQ(core::MeasureNotANumberMessage(2, "体积"), "第2行的“体积”读不出数字，不能分组!");
    EXPECT_EQ(core::MeasureNotCompleteMessage(2, "体积"), "第2行的“体积”不是完整的数字，不能按实际数值检验!");
}

// A measure follows the rules of the weight when it is read and judged, and its tolerance those of
// the main tolerance. The cases without an error compare the numbers read; the others compare only
// the error that ends the run.
TEST(DesignMeasures, ReadingsAndRunTimeErrorsAreThoseOfTheWeightAndTolerance) {
    struct Case {
        std::string name;
        std::string cell1, cell2, tolerance;
        WeightReading reading;
        std::string groups;
        std::optional<std::string> error;
        std::vector<double> values;
    };
    // A whole-number reading takes 20 from 20.5 and reads x10 as hexadecimal, 16. The two zero
    // cases differ in their division: 0/0 is an invalid operation and 5/0 a division by zero. In
    // the last case 0/5 gives a deviation of 1, over the tolerance of 0.5, so no attempt can pass
    // and avoid the division by zero.
    const Case cases[] = {
        {"whole numbers count as the weight does", "20.5", "x10", "1", WeightReading::kWholeNumber, "2", {}, {20, 16}},
        {"decimals count their value", "20.5", "1e1", "1", WeightReading::kDecimal, "2", {}, {20.5, 10}},
        {"a tolerance beyond the doubles", "1", "1", "1e400", WeightReading::kDecimal, "2", core::kFloatOverflow, {}},
        // Read right after the tolerance, before the group count is looked at.
        {"a tolerance beyond the doubles, no group count",
         "1",
         "1",
         "1e400",
         WeightReading::kDecimal,
         "0",
         core::kFloatOverflow,
         {}},
        {"measures all 0", "0", "0", "1", WeightReading::kDecimal, "2", core::kInvalidFloatOperation, {}},
        {"one group's measure 0", "5", "0", "0.5", WeightReading::kDecimal, "2", core::kFloatDivideByZero, {}},
    };
    for (const Case& c : cases) {
        const TableRoster roster({"编号", "体重", "体积"}, {{"1", "200", c.cell1}, {"2", "200", c.cell2}});
        Design design;
        design.columns = {MeasureColumn("体积", c.tolerance, c.reading)};
        const auto run = RecordDesignedRun({"0.05", "2", c.groups}, roster, design);
        EXPECT_EQ(run.run.error, c.error) << c.name;
        // An error case leaves the list empty, and its run has no outcome whose values could be
        // compared.
        if (!c.values.empty()) {
            ASSERT_TRUE(run.outcome) << c.name;
            EXPECT_EQ(run.outcome->design->measures[0].values, c.values) << c.name;
        }
    }
}

// The decimal reading can be asked for through the design alone, without any column. Rows 1 and 2
// read whole, so the refusal has to name row 3, whose text goes on after the number.
TEST(DesignMeasures, DecimalWeightsByTheDesign) {
    const TableRoster roster({"编号", "体重"}, {{"1", "20.5"}, {"2", "20.4"}, {"3", "20.5g"}, {"4", "20"}});
    Design design;
    design.weights = WeightReading::kDecimal;
    const auto run = RecordDesignedRun({"0.05", "4", "2"}, roster, design);
    EXPECT_EQ(run.run.events, (Texts{"message: " + core::NotADecimalWeightMessage(3), "select: 3"}));
}

// ---- The seed -------------------------------------------------------------------

TEST(DesignSeed, TypedAndSystemSeedsAreRecordedAndReproduceTheGroups) {
    const TableRoster roster = TwelveRats();
    for (const SeedSource source : {SeedSource::kProcess, SeedSource::kTyped, SeedSource::kOperatingSystem}) {
        Design design;
        design.columns = {StratumColumn("性别"), NoteColumn("批次")};
        // The number 4242 is filled in for each source, which shows that a process-seeded run
        // ignores it: that run must record 11, the seed it was started from.
        design.seed = {source, 4242};
        const auto first = RecordDesignedRun({"0.02", "12", "2"}, roster, design, BalanceRule::kNeighbouringGroups, 11);
        const auto second =
            RecordDesignedRun({"0.02", "12", "2"}, roster, design, BalanceRule::kNeighbouringGroups, 99);
        ASSERT_TRUE(first.outcome);
        ASSERT_TRUE(second.outcome);
        const auto& record = *first.outcome->design;
        EXPECT_EQ(record.seedSource, source);
        // The recorded seed must be the one in force when dealing began, otherwise typing it in
        // later would not lead to the same groups.
        EXPECT_EQ(record.seed, first.outcome->parameters.seedAtStart);
        if (source == SeedSource::kProcess) {
            EXPECT_EQ(record.seed, 11u);
        }
        if (source == SeedSource::kTyped) {
            EXPECT_EQ(record.seed, 4242u);
            EXPECT_EQ(second.outcome->picks, first.outcome->picks);  // whatever the process's seed was
        }
        // Verification: the recorded design with its seed typed, from any process seed.
        const Design again = core::ReproducingDesign(record);
        EXPECT_EQ(again.seed.source, SeedSource::kTyped);
        const auto verified =
            RecordDesignedRun({"0.02", "12", "2"}, roster, again, BalanceRule::kNeighbouringGroups, 123);
        ASSERT_TRUE(verified.outcome);
        EXPECT_EQ(verified.outcome->picks, first.outcome->picks);
        EXPECT_EQ(verified.run.table.cells, first.run.table.cells);
        EXPECT_EQ(verified.run.events, first.run.events);
        EXPECT_EQ(verified.outcome->parameters.seedAtEnd, first.outcome->parameters.seedAtEnd);
    }
}

TEST(DesignSeed, FortyRatsInFourGroupsOfFiveFemalesAndFiveMalesFromASystemSeed) {
    Rows rows;
    // The fixed generator seed keeps the roster the same from run to run. Only the grouping seed
    // is new each time, so a failure here points at the grouping and not at the data.
    std::mt19937 generator(40);
    for (int r = 1; r <= 40; ++r) {
        std::string id("R");
        id.append(std::to_string(r));
        // The two draws for a volume stand in separate statements so that their order is fixed:
        // first the whole part, 100 to 399, then one decimal digit.
        std::string volume = std::to_string(100 + generator() % 300);
        volume.append(".").append(std::to_string(generator() % 10));
        rows.push_back({id, std::to_string(180 + generator() % 60), r <= 20 ? "雌" : "雄", volume});
    }
    const TableRoster roster({"编号", "体重", "性别", "瘤体积"}, rows);
    Design design;
    design.columns = {StratumColumn("性别"), MeasureColumn("瘤体积", "0.1")};
    design.seed.source = SeedSource::kOperatingSystem;
    const auto run = RecordDesignedRun({"0.05", "40", "4"}, roster, design);
    // The progress events are left out of the failure text because a run that reached its limit
    // would print one for each of its attempts.
    ASSERT_TRUE(run.outcome) << testing::PrintToString(run.run.NonProgressEvents());
    for (const auto& members : StrataOfMembers(*run.outcome)) {
        // Each group has 40 / 4 = 10 members, five from each stratum, and the stratum that appears
        // first in the roster fills the first five member columns.
        EXPECT_EQ(members, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    }
    const auto again = RecordDesignedRun({"0.05", "40", "4"}, roster, core::ReproducingDesign(*run.outcome->design),
                                         BalanceRule::kNeighbouringGroups, 12345);
    ASSERT_TRUE(again.outcome);
    EXPECT_EQ(again.outcome->picks, run.outcome->picks);
    EXPECT_EQ(again.run.events, run.run.events);
}

TEST(DesignSeed, SystemSeedsDiffer) {
    // Two fresh 32-bit values agree with chance 2^-32 per pair; three runs.
    const TableRoster roster = TwelveRats();
    Design design;
    // Asking for a system seed is enough to make the design not plain, so the outcome carries a
    // design record although there are no columns. The seeds below are read from that record.
    design.seed.source = SeedSource::kOperatingSystem;
    std::vector<std::uint32_t> seeds;
    for (int i = 0; i < 3; ++i) {
        const auto run = RecordDesignedRun({"0.2", "12", "2"}, roster, design);
        ASSERT_TRUE(run.outcome);
        seeds.push_back(run.outcome->design->seed);
    }
    // Fails only if all three seeds are the same. Two equal ones are let through, which brings the
    // chance of a false failure down to 2^-64.
    EXPECT_FALSE(seeds[0] == seeds[1] && seeds[1] == seeds[2]);
}

// ---- The closest attempt --------------------------------------------------------

TEST(DesignClosestAttempt, ARunAtTheLimitKeepsTheAttemptThatCameClosest) {
    // No split of 150, 250, 150, 250, 150, 250 into two triples passes 0.05.
    Rows rows;
    const Texts weights{"150", "250", "150", "250", "150", "250"};
    // The volumes run from 10 to 15, so the most uneven split is 42 against 33. That stays well
    // within 0.5 in either direction, and the weight alone keeps the run from passing.
    for (std::size_t i = 0; i < 6; ++i) rows.push_back({std::to_string(i + 1), weights[i], std::to_string(10 + i)});
    const TableRoster roster({"编号", "体重", "体积"}, rows);
    Design design;
    design.columns = {MeasureColumn("体积", "0.5")};
    const auto run = RecordDesignedRun({"0.05", "6", "2"}, roster, design);
    EXPECT_FALSE(run.outcome);
    ASSERT_TRUE(run.closest);
    // The run gives up after 100001 attempts, each of which reported its progress once.
    EXPECT_EQ(run.run.progress.size(), 100001u);
    // The best split is 550 against 650 (or the reverse): 1 - 550/650 = 0.1538…
    ASSERT_EQ(run.closest->largestDeviation.size(), 2u);
    EXPECT_NEAR(run.closest->largestDeviation[0], 1 - 550.0 / 650.0, 1e-12);
    // The distance is the worst deviation counted in multiples of its own tolerance, which lets
    // columns with different tolerances be compared. Here the weight decides: 0.1538 / 0.05 is
    // about 3.08, while the volume stays below 1.
    EXPECT_NEAR(run.closest->distance,
                std::max(run.closest->largestDeviation[0] / 0.05, run.closest->largestDeviation[1] / 0.5), 1e-9);
    EXPECT_GE(run.closest->attempt, 1);
    EXPECT_LE(run.closest->attempt, 100001);
    // A run that passes leaves none.
    const auto passing = RecordDesignedRun({"0.5", "6", "2"}, roster, design);
    EXPECT_TRUE(passing.outcome);
    EXPECT_FALSE(passing.closest);
}

// ---- Held equal to the step-by-step dealer --------------------------------------

// Edges where the dealing stops part way or the tests divide by zero: the
// same events, cells, error and draws as the step-by-step dealer.
TEST(StratifiedDealing, EqualsTheStepByStepDealerAtItsEdges) {
    struct Case {
        std::string name;
        Rows rows;
        std::vector<core::DesignColumn> columns;
        RunInputs inputs;
        bool within = false;
        WeightReading weights = WeightReading::kWholeNumber;
    };
    // In the second case each group takes one A and two B. B alone adds up to 3.4e308, beyond the
    // double range, while the whole group comes to 1.7e308 and fits, so only the sums within
    // strata overflow. In the third, stratum F gives 0/0 within itself although the group sums are
    // 4 and 4.
    const Case cases[] = {
        // Rows 1 and 3 together overflow; 1 and 2 fail on the weight; 1 and 4 pass.
        {"a decimal measure's sum may overflow after failed attempts",
         {{"1", "100", "1e308"}, {"2", "100", "1"}, {"3", "300", "1e308"}, {"4", "300", "2"}},
         {MeasureColumn("体积", "1e9")},
         {"0.1", "4", "2"}},
        {"only a stratum's own sum overflows",
         {{"1", "100", "A", "-1.7e308"},
          {"2", "100", "A", "-1.7e308"},
          {"3", "100", "B", "1.7e308"},
          {"4", "100", "B", "1.7e308"},
          {"5", "100", "B", "1.7e308"},
          {"6", "100", "B", "1.7e308"}},
         {StratumColumn("批次"), MeasureColumn("体积", "1e9")},
         {"1", "6", "2"},
         true},
        {"a stratum's measure is 0 in every group",
         {{"1", "100", "F", "0"}, {"2", "100", "F", "0"}, {"3", "100", "M", "4"}, {"4", "100", "M", "4"}},
         {StratumColumn("性别"), MeasureColumn("体积", "1")},
         {"1", "4", "2"},
         true},
        {"more groups than subjects, no stratum",
         {{"1", "100", "5"}, {"2", "100", "5"}},
         {MeasureColumn("体积", "1")},
         {"1", "0", "4"}},
        {"an ID repeated across strata counts its first row",
         {{"A", "100", "F", "1"}, {"B", "120", "M", "2"}, {"A", "140", "M", "3"}, {"C", "110", "F", "4"}},
         {StratumColumn("性别"), MeasureColumn("体积", "3", WeightReading::kWholeNumber)},
         {"0.3", "4", "2"},
         true,
         WeightReading::kDecimal},
    };
    bool overflowAfterFailures = false;
    for (const Case& c : cases) {
        Texts headings{"编号", "体重"};
        // Design columns are matched to roster columns by position, starting after ID and weight,
        // so one filler heading serves them all.
        headings.resize(2 + c.columns.size(), "列");
        const TableRoster roster(headings, c.rows);
        Design design;
        design.columns = c.columns;
        design.balanceWithinStrata = c.within;
        design.weights = c.weights;
        // Many seeds are needed because the dealing order decides what an edge case does: the
        // first case may pass at once, fail and deal again, or overflow, depending on which rows
        // meet in a group.
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
            // This variable shares its name with the namespace. Names such as core::Roster still
            // work below because lookup before :: skips variables.
            const auto core = RecordDesignedRun(c.inputs, roster, design, BalanceRule::kNeighbouringGroups, seed);
            // The oracle goes through the same recorder with the same inputs and seed, so any
            // difference comes from the dealing and judging and not from how the runs are
            // recorded.
            const auto oracle = testing_support::RecordRun(
                [&](const std::string& t, const std::string& n, const std::string& g, const core::Roster& rs,
                    core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
                    testing_support::OracleDesignedRun(t, n, g, rs, table, sinks, random, design,
                                                       BalanceRule::kNeighbouringGroups);
                },
                c.inputs, roster, seed);
            EXPECT_EQ(core.run.events, oracle.events) << c.name << ", seed " << seed;
            EXPECT_EQ(core.run.error, oracle.error) << c.name << ", seed " << seed;
            EXPECT_EQ(core.run.table.cells, oracle.table.cells) << c.name << ", seed " << seed;
            EXPECT_EQ(core.run.seedAfter, oracle.seedAfter) << c.name << ", seed " << seed;
            // Matches on the case's name, and only the second case contains "overflows"; the first
            // says "overflow". There every split puts two B in each group, so all 40 seeds must
            // end in the error. Renaming a case can switch this check on or off.
            if (c.name.find("overflows") != std::string::npos) {
                EXPECT_EQ(core.run.error, std::optional<std::string>(core::kFloatOverflow))
                    << c.name << ", seed " << seed;
            }
            // Events are empty when the very first attempt overflows. The flag is therefore set
            // only by a run that failed at least one attempt and overflowed in a later one, and
            // the check after the loops makes sure the seeds really reached that path.
            overflowAfterFailures |=
                core.run.error == std::optional<std::string>(core::kFloatOverflow) && !core.run.events.empty();
        }
    }
    EXPECT_TRUE(overflowAfterFailures);  // the table then holds cells of two attempts
}

// Builds 400 random designs and rosters and holds each run to the step-by-step dealer. The design
// is settled first, then the rows that fit its columns, then the total, tolerance, rule and seed.
TEST(StratifiedDealing, EqualsTheStepByStepDealerOnRandomRosters) {
    std::mt19937 generator(20261224);
    // Gives 0 to n - 1, so n must be at least 1. Each call uses up a draw, so adding, removing or
    // moving one changes all the trials that follow.
    auto below = [&](int n) { return static_cast<int>(generator() % static_cast<unsigned>(n)); };
    // The third entry is the first with spaces around it. Trimmed, they form one stratum, so the
    // random rosters also cover cells typed with stray spaces.
    const Texts sexes{"雌", "雄", " 雌 "};
    const Texts cages{"1", "2", "3"};
    // Mostly reachable: the step-by-step dealer takes a while over 100001 attempts.
    const Texts tolerances{"0.05", "0.1", "0.3", "1", "2"};
    const Texts measureTolerances{"0.5", "1", "3"};
    // Counts trials with more than 1000 progress reports. The increment stands behind && and so
    // runs only for those trials: the first four are still compared and later ones are skipped.
    int longRuns = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int groups = 1 + below(4);
        const int strataColumns = below(3);
        const int measures = below(5);
        const int subjects = below(6) == 0 ? 30 + below(50) : 1 + below(14);  // both sides of 64
        Design design;
        Texts headings{"编号", "体重"};
        for (int s = 0; s < strataColumns; ++s) design.columns.push_back(StratumColumn("层" + std::to_string(s)));
        for (int m = 0; m < measures; ++m) {
            design.columns.push_back(MeasureColumn("指标" + std::to_string(m),
                                                   measureTolerances[static_cast<std::size_t>(below(3))],
                                                   below(2) ? WeightReading::kDecimal : WeightReading::kWholeNumber));
        }
        // The position may be anywhere from the front to just past the last column, which is why
        // the range is size + 1. With no columns yet it is below(1), always 0. A note between
        // strata and measures checks that it does not shift the columns read after it.
        if (below(3) == 0)
            design.columns.insert(design.columns.begin() + below(static_cast<int>(design.columns.size()) + 1),
                                  NoteColumn("备注"));
        design.balanceWithinStrata = below(2) == 1;
        design.weights = below(3) == 0 ? WeightReading::kDecimal : WeightReading::kWholeNumber;
        if (below(2)) design.seed = {SeedSource::kTyped, static_cast<std::uint32_t>(generator())};
        // Rosters whose strata split evenly, mostly: strata sizes in multiples of the group count.
        Rows rows;
        for (int r = 0; r < subjects; ++r) {
            // About one row in eight gets the ID 7, so repeated IDs turn up among the subjects and
            // only the first row with that ID may be counted.
            std::vector<std::string> cells{below(8) == 0 ? "7" : std::to_string(r + 1),
                                           std::to_string(150 + below(100)) + (below(4) == 0 ? ".5" : "")};
            // The cells are added in the design's final column order, so this has to come after
            // the note column has been inserted.
            for (const auto& column : design.columns) {
                if (column.role == ColumnRole::kStratum)
                    cells.push_back(column.caption == "层0" ? sexes[static_cast<std::size_t>(below(3))]
                                                            : cages[static_cast<std::size_t>(below(2))]);
                else if (column.role == ColumnRole::kMeasure)
                    cells.push_back(std::to_string(1 + below(40)) + (below(3) == 0 ? ".25" : ""));
                else
                    cells.push_back("备注");
            }
            rows.push_back(cells);
        }
        // Copies each row once per group: with 3 groups, row 5 becomes 5-0, 5-1 and 5-2, and each
        // stratum's size becomes a multiple of 3. About a quarter of the trials with strata skip
        // this, so that strata which cannot be split also occur.
        if (strataColumns > 0 && below(4) != 0) {  // make every stratum fill whole cycles
            Rows even;
            for (const auto& row : rows) {
                for (int g = 0; g < groups; ++g) {
                    auto copy = row;
                    copy[0] = row[0] + "-" + std::to_string(g);
                    even.push_back(copy);
                }
            }
            rows = even;
        }
        headings.resize(2 + design.columns.size(), "列");
        const TableRoster roster(headings, rows);
        // Rounds the total down to a multiple of the group count: 14 rows in 4 groups give 12.
        // With fewer rows than groups it becomes 0, so that edge is covered too.
        const std::string total = std::to_string(rows.size() - rows.size() % static_cast<std::size_t>(groups));
        const RunInputs inputs{tolerances[static_cast<std::size_t>(below(5))], total, std::to_string(groups)};
        const BalanceRule rule = below(2) ? BalanceRule::kEveryPair : BalanceRule::kNeighbouringGroups;
        const std::uint32_t seed = static_cast<std::uint32_t>(generator());

        const auto core = RecordDesignedRun(inputs, roster, design, rule, seed);
        // The step-by-step dealer takes about a tenth of a second over 100001
        // attempts: a few long runs are compared, the rest are not repeated.
        if (core.run.progress.size() > 1000 && ++longRuns > 4) continue;
        const auto oracle = testing_support::RecordRun(
            [&](const std::string& t, const std::string& n, const std::string& g, const core::Roster& rs,
                core::ResultTable& table, const core::RunSinks& sinks, core::RandomSource& random) {
                testing_support::OracleDesignedRun(t, n, g, rs, table, sinks, random, design, rule);
            },
            inputs, roster, seed);
        // Stops at the first trial that differs, because later trials would only bury it; the
        // trial number in the message tells which one to rerun.
        ASSERT_EQ(core.run.events, oracle.events) << "trial " << trial << " " << core.run.error.value_or("");
        ASSERT_EQ(core.run.error, oracle.error) << "trial " << trial;
        ASSERT_EQ(core.run.table.cells, oracle.table.cells) << "trial " << trial;
        ASSERT_EQ(core.run.seedAfter, oracle.seedAfter) << "trial " << trial;
    }
}

}  // namespace

// The command line makes the window's first run: the same groups from the
// same roster file and boxes, the same long form, the same record.

#include <gtest/gtest.h>

#include <algorithm>

#include "program_run.h"
#include "roster_io/block_reader.h"
#include "run_record/record_file.h"
#include "scratch.h"
#include "window_first_run.h"

namespace {

using cli_testing::RunProgram;
using cli_testing::TableOf;
using cli_testing::WriteWhole;

// Each setting is held twice, as the option for the command line and as the value for the window,
// and the two must agree or the runs being compared are different ones. The defaults of the last
// three fields match a command line without options.
struct SameGroupsCase {
    const char* name;
    std::string roster;
    std::string groupCount;
    std::vector<std::string> options;  // given to the command line
    core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups;
    core::WeightReading weights = core::WeightReading::kWholeNumber;
    std::string tolerance = "0.05";
};

// The weights are fixed by the subject's number and lie between 180 and 240: subject 1 weighs 180
// + 37 = 217, subject 2 weighs 180 + 74 % 61 = 193. As 61 is prime, any 61 subjects in a row have
// different weights.
std::string ManySubjects(int count) {
    std::string text = "动物编号,体重(g)\r\n";
    for (int i = 1; i <= count; ++i) {
        text.append("M").append(std::to_string(i)).append(",");
        text.append(std::to_string(180 + (i * 37) % 61)).append("\r\n");
    }
    return text;
}

// The cases also vary the form of the roster: commas, tabs or semicolons, LF or CR LF, with and
// without a heading, and an ID that occurs twice. The subjects always divide evenly, as in 240 by
// 12, since an uneven total is refused.
std::vector<SameGroupsCase> SameGroupsCases() {
    return {
        {"FirstAttemptPasses", "编号,体重\n1,180\n2,220\n3,200\n4,200\n5,210\n6,190\n", "2", {}},
        {"SecondAttemptPasses", "1\t190\n2\t230\n3\t210\n4\t190\n5\t180\n6\t200\n", "2", {}},
        {"RepeatedIds", "A;100\nB;120\nA;140\nC;110\n", "2", {}},
        {"ManyAttemptsAndGroups", ManySubjects(240), "12", {}},
        {"EveryPair", ManySubjects(60), "3", {"--every-pair"}, core::BalanceRule::kEveryPair},
        {"DecimalWeights",
         "ID,weight\na,20.5\nb,20.4\nc,19.5\nd,21.5\n",
         "2",
         {"--decimal-weights"},
         core::BalanceRule::kNeighbouringGroups,
         core::WeightReading::kDecimal},
        {"TypedTolerance",
         ManySubjects(100),
         "4",
         {"--tolerance", "0.002"},
         core::BalanceRule::kNeighbouringGroups,
         core::WeightReading::kWholeNumber,
         "0.002"},
    };
}

class SameGroups : public ::testing::TestWithParam<SameGroupsCase> {};

// Both sides start fresh, the window's run in this process and the command line in its own, so
// each makes its first run.
TEST_P(SameGroups, AsTheWindowsFirstRunAfterAStart) {
    const SameGroupsCase& c = GetParam();
    const cli_testing::WindowRun window =
        cli_testing::WindowFirstRun(c.roster, {c.tolerance, c.groupCount}, c.rule, c.weights);
    // Checked first because the outcome is dereferenced at the end of the test.
    ASSERT_TRUE(window.outcome.has_value());

    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", c.roster);
    // The record is requested in the same run as the groups, so both comparisons below concern one
    // grouping.
    std::vector<std::string> arguments = {"group",    (folder / "roster.csv").string(), "--groups", c.groupCount,
                                          "--record", (folder / "run.json").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = RunProgram(GROUPING_CLI, arguments, folder.Path());
    ASSERT_EQ(result.status, 0) << result.err;

    // The long form: its heading, then the window's groups member by member.
    auto rows = TableOf(result.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"组别", "编号", "体重"}));
    // The window's long form holds members only, so the heading row is removed after it has been
    // checked.
    rows.erase(rows.begin());
    EXPECT_EQ(rows, window.longForm);

    // The record is the window's, made at the same moment.
    const std::string saved = cli_testing::ReadWhole(folder / "run.json");
    const run_record::RunRecord read = run_record::ParseRecord(saved, &cli_testing::WindowSha256);
    // Every start of the program is a new process, so its run is always number 1.
    EXPECT_EQ(read.runNumber, 1);
    EXPECT_EQ(read.programVersion, GROUPING_VERSION);
    // The moment is the one thing the two runs cannot share, so it is taken over from the command
    // line's record. Everything else must then match byte for byte, including the order and layout
    // of the fields.
    EXPECT_EQ(saved, run_record::SaveRecord(cli_testing::WindowRecord(*window.outcome, read.dateTime)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SameGroups, ::testing::ValuesIn(SameGroupsCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Fixes the raw bytes, which the comparison by rows above cannot do: tabs between cells and CR LF
// after every line, the last one included. The groups weigh 190 + 220 + 200 = 610 and 180 + 200 +
// 210 = 590.
TEST(LongForm, IsTheCopiedLongFormByteForByte) {
    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", "编号,体重\n1,180\n2,220\n3,200\n4,200\n5,210\n6,190\n");
    const auto result = RunProgram(GROUPING_CLI, {"group", (folder / "roster.csv").string(), "-g", "2"}, folder.Path());
    ASSERT_EQ(result.status, 0);
    // Group 1 receives 6, 2, 3 and group 2 receives 1, 4, 5 (the first run after a start).
    EXPECT_EQ(result.out,
              "组别\t编号\t体重\r\n1\t6\t190\r\n1\t2\t220\r\n1\t3\t200\r\n"
              "2\t1\t180\r\n2\t4\t200\r\n2\t5\t210\r\n");
}

// With one group there is nothing to balance, so the odd weights cannot make the run fail and only
// the texts are tested.
TEST(LongForm, TextsStayAsTypedAndQuotedWhereTheyMustBe) {
    ScratchFolder folder;
    // IDs with a tab, a quote and leading zeros; a weight with its unit.
    WriteWhole(folder / "roster.csv", "\"a\tb\",20\n\"say \"\"hi\"\"\",21\n007,19.50\n=1+1,20kg\n");
    const auto result = RunProgram(GROUPING_CLI, {"group", (folder / "roster.csv").string(), "-g", "1"}, folder.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    auto rows = TableOf(result.out);
    rows.erase(rows.begin());
    // The order of the members is decided by the run, so the rows are sorted to make the
    // comparison independent of it.
    std::sort(rows.begin(), rows.end());
    // The tab inside "a\tb" comes back within one cell, which it could not if it had been written
    // unquoted. "007" keeps its zeros and "19.50" its last digit, as neither is turned into a
    // number on the way out.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"1", "007", "19.50"}, {"1", "=1+1", "20kg"}, {"1", "a\tb", "20"}, {"1", "say \"hi\"", "21"}}));
}

TEST(StandardInput, IsReadAsTheFileWouldBe) {
    ScratchFolder folder;
    const std::string roster = cli_testing::ReadWhole(GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv");
    WriteWhole(folder / "roster.csv", roster);
    const auto fromFile =
        RunProgram(GROUPING_CLI, {"group", (folder / "roster.csv").string(), "-g", "4"}, folder.Path());
    // "-" in place of the roster means standard input, and RunProgram feeds it the text given as
    // its last argument.
    const auto fromInput = RunProgram(GROUPING_CLI, {"group", "-", "-g", "4"}, folder.Path(), roster);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, fromFile.out);
    // Messages name standard input where they would name the file.
    const auto damaged = RunProgram(GROUPING_CLI, {"group", "-", "-g", "2"}, folder.Path(), "1,180\n2,\"200\n");
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err, "无法打开名单文件“标准输入”：第2行：引号未闭合\n");
    const auto empty = RunProgram(GROUPING_CLI, {"group", "-", "-g", "2"}, folder.Path(), "1,180\n ,200\n");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "编号不能为空!\n名单第2行（标准输入第2行）\n");
}

}  // namespace

// The command line as a script sees it: the real program, its exit status
// and exactly what it writes on standard output and standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "scratch.h"

namespace {

using cli_testing::RunProgram;
using cli_testing::WriteWhole;

// The weights add up to 1200, so two groups can reach 600 each. The heading takes the first line,
// which puts row n of the roster on line n + 1 of the file.
const char* const kSixSubjects = "编号,体重\n1,180\n2,220\n3,200\n4,200\n5,210\n6,190\n";

// GoogleTest finds the friend PrintTo by argument-dependent lookup and so reports a failing case
// by its name instead of dumping the struct's bytes.
struct StatusCase {
    friend void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::string roster;                  // written to roster.csv
    std::vector<std::string> arguments;  // after "group roster.csv"
    int status;
    std::string err;  // exactly
};

std::vector<StatusCase> StatusCases() {
    return {
        {"Groups", kSixSubjects, {"--groups", "2"}, 0, ""},
        {"OneGroupAlwaysPasses", kSixSubjects, {"--groups", "1"}, 0, ""},
        {"NoGroupCount", kSixSubjects, {"--groups", "abc"}, 1, "请输入分组数\n"},
        {"TotalNotAMultiple", kSixSubjects, {"--groups", "4"}, 1, "总数不是组数的倍数!,不能分组\n"},
        // The window selects the row; the command line names it and its line.
        {"EmptyId", "编号,体重\n1,180\n ,220\n", {"--groups", "2"}, 1, "编号不能为空!\n名单第2行（roster.csv第3行）\n"},
        {"EmptyWeight", "1,180\n2,\n", {"--groups", "2"}, 1, "体重不能为空!\n名单第2行（roster.csv第2行）\n"},
        // A total above the roster's rows adds empty rows, as the total box does.
        {"TotalAboveTheRoster", kSixSubjects, {"--groups", "2", "--total", "8"}, 1, "编号不能为空!\n名单第7行\n"},
        {"Limit",
         "1,150\n2,250\n3,150\n4,250\n5,150\n6,250\n",
         {"--groups", "2"},
         1,
         "分组超过100000次，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。!\n"},
        {"NegativeGroupCount", kSixSubjects, {"--groups", "-2"}, 3, "Range check error.\n"},
        {"ZeroOverZero", "1,0\n2,0\n", {"--groups", "2"}, 3, "Invalid floating point operation.\n"},
        {"DivisionByZero", "1,5\n2,0\n", {"--groups", "2"}, 3, "Floating point division by zero.\n"},
        // The tolerance box warns when it is left; the run then stops on the value.
        {"ToleranceOverflow", kSixSubjects, {"--groups", "2", "--tolerance", "1e400"}, 3, "Floating point overflow.\n"},
        {"ToleranceAboveOneWarns", kSixSubjects, {"--groups", "2", "--tolerance", "1.5"}, 0, "误差不能＞1!\n"},
        // Read as 0: only equal sums pass, and 600 / 600 is there.
        {"ToleranceNotANumberWarns", kSixSubjects, {"--groups", "2", "--tolerance", "x5"}, 0, "不是数字!\n"},
        {"TooManyGroups", kSixSubjects, {"--groups", "10001"}, 2, "分组数不能超过10000!\n"},
        {"TotalTooLarge", kSixSubjects, {"--groups", "2", "--total", "10001"}, 2, "总数不能超过10000!\n"},
        {"DamagedFile",
         "编号,体重\n1,\"180\n",
         {"--groups", "2"},
         2,
         "无法打开名单文件“roster.csv”：第2行：引号未闭合\n"},
        {"NoSubjects", "编号,体重\n", {"--groups", "2"}, 2, "无法打开名单文件“roster.csv”：文件中没有受试对象\n"},
        {"OtherOutputEnding",
         kSixSubjects,
         {"--groups", "2", "--out", "groups.txt"},
         2,
         "--out 的文件名须以 .csv、.tsv 或 .xlsx 结尾：“groups.txt”\n"},
        {"BoxTextTooLong", kSixSubjects, {"--groups", std::string(32768, '2')}, 2, "文本不能超过32767个字符!\n"},
    };
}

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

// Each case gets its own folder and its own process, so no case sees files or state left by
// another.
TEST_P(ExitStatus, IsTheRunsEndAndTheMessageIsExact) {
    const StatusCase& c = GetParam();
    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", c.roster);
    // The bare file name resolves because RunProgram makes the scratch folder the program's
    // working folder. Messages then quote "roster.csv" as given, which lets the expected texts be
    // fixed strings.
    std::vector<std::string> arguments = {"group", "roster.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = RunProgram(GROUPING_CLI, arguments, folder.Path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    // Groups on standard output only when there are groups.
    EXPECT_EQ(result.out.empty(), c.status != 0) << result.out;
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ExitStatus, ::testing::ValuesIn(StatusCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The roster is passed by its full path here, and the message has to repeat that path as it was
// given.
TEST(ExitStatus, AMissingFileIsNamedWithItsReason) {
    ScratchFolder folder;
    const auto result =
        RunProgram(GROUPING_CLI, {"group", (folder / "none.csv").string(), "--groups", "2"}, folder.Path());
    EXPECT_EQ(result.status, 2);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // reason after the colon is left open, as it is not part of what this test fixes.
    EXPECT_EQ(result.err.rfind("无法打开名单文件“" + (folder / "none.csv").string() + "”：", 0), 0u) << result.err;
}

// A full disk behind a redirection must not look like success to a script, even though the
// grouping itself went well.
TEST(ExitStatus, GroupsThatCannotBeWrittenToStandardOutputAreNoSuccess) {
    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", kSixSubjects);
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. The empty
    // braces stand for an empty standard input. RunProgram does not read a named output file back,
    // so result.out says nothing here and is not checked.
    const auto result = RunProgram(GROUPING_CLI, {"group", "roster.csv", "-g", "2"}, folder.Path(), {}, "/dev/full");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "无法写入标准输出\n");
}

// message leaves out the line break and the hint about --help, which the test adds for every case.
struct UsageCase {
    friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::vector<std::string> arguments;
    std::string message;  // the first line of standard error
};

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

// The roster is written even though these runs are refused, so that a missing roster.csv cannot be
// the cause of status 2. In TwoRosters other.csv does not exist, yet the complaint is about the
// argument, not about opening a file.
TEST_P(BadUsage, IsToldInChineseWithStatus2) {
    const UsageCase& c = GetParam();
    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", kSixSubjects);
    const auto result = RunProgram(GROUPING_CLI, c.arguments, folder.Path());
    EXPECT_EQ(result.status, 2);
    // Comparing the whole text also proves that one mistake gives one message and one hint, with
    // nothing before or after them.
    EXPECT_EQ(result.err, c.message + "\n运行 grouping-cli --help 查看用法。\n");
    EXPECT_EQ(result.out, "");
}

// UnknownOption expects both the option and the word after it in the message: the program cannot
// tell that "red" was meant as a value of "--colour".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "缺少命令：请写 group（分组）或 verify（核对运行记录）"},
        UsageCase{"UnknownCommand",
                  {"grup", "roster.csv"},
                  "无法识别的命令“grup”：请写 group（分组）或 verify（核对运行记录）"},
        UsageCase{"NoRoster", {"group", "--groups", "2"}, "缺少名单文件 ROSTER"},
        UsageCase{"NoGroupCount", {"group", "roster.csv"}, "缺少选项 --groups"},
        UsageCase{"GroupCountWithoutValue", {"group", "roster.csv", "--groups"}, "选项 --groups 缺少取值"},
        UsageCase{
            "GroupCountTwice", {"group", "roster.csv", "--groups", "2", "--groups", "3"}, "选项 --groups 只能给一次"},
        UsageCase{"UnknownOption",
                  {"group", "roster.csv", "--groups", "2", "--colour", "red"},
                  "无法识别的参数：“--colour”、“red”"},
        UsageCase{"ValueGivenToASwitch",
                  {"group", "roster.csv", "--groups", "2", "--every-pair=yes"},
                  "选项 --every-pair 不带取值"},
        UsageCase{"TwoRosters", {"group", "roster.csv", "other.csv", "--groups", "2"}, "无法识别的参数：“other.csv”"},
        UsageCase{"NoRecordToVerify", {"verify"}, "缺少运行记录文件 RECORD"}),
    [](const auto& test) { return std::string(test.param.name); });

// The general help and the help of the group command are separate texts, and both must end with
// status 0 on standard output.
TEST(Help, IsChineseWithAnEnglishLinePerOption) {
    ScratchFolder folder;
    const auto top = RunProgram(GROUPING_CLI, {"--help"}, folder.Path());
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("用法: grouping-cli"), std::string::npos);
    const auto group = RunProgram(GROUPING_CLI, {"group", "--help"}, folder.Path());
    EXPECT_EQ(group.status, 0);
    // Each text spans two lines, the Chinese description and the English one under it, with the
    // exact spaces between. A change to the column width of the help therefore fails here even if
    // the wording stays.
    for (const char* line :
         {"  -g,--groups G                   分组数（必需）\n"
          "                                  the number of groups (required)\n",
          "  --every-pair                    所有组两两比较（默认只比较相邻组）\n"
          "                                  compare every pair of groups (default: neighbours)\n"}) {
        EXPECT_NE(group.out.find(line), std::string::npos) << group.out;
    }
    // For the other options only the name is looked for, so their descriptions can change freely.
    for (const char* option : {"--total", "--tolerance", "--decimal-weights", "--out", "--record", "--figures"}) {
        EXPECT_NE(group.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(group.out.find("Options"), std::string::npos) << "an English heading: " << group.out;
}

}  // namespace

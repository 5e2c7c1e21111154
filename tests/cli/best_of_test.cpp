// `group --best-of N [--threads K]` and `verify RECORD [--full]`, run as a
// script runs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "core/best_of_search.h"
#include "program_run.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "run_record/run_record.h"
#include "scratch.h"
#include "window_first_run.h"

namespace {

using cli_testing::ReadWhole;
using cli_testing::RunProgram;
using cli_testing::WriteWhole;

// Read once while the program's globals are set up, before any test runs; each test then writes
// its own copy into a scratch folder.
const std::string kRats = ReadWhole(GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv");
// The last line of standard error after each usage error below.
const std::string kHint = "运行 grouping-cli --help 查看用法。\n";

// The record's text without its date and time, which differ from run to run, and its content digest.
std::string WithoutClock(std::string text) {
    // Each key ends with the opening quote of its value, so the search for the closing quote
    // starts after the key; starting at the key would stop at its own quotes. The closing quote
    // itself stays, and a key that is not found leaves the text as it is.
    for (const char* key : {"\"dateTime\": \"", "\"contentSha256\": \""}) {
        const std::size_t at = text.find(key);
        if (at != std::string::npos) text.erase(at, text.find('"', at + std::string(key).size()) - at);
    }
    return text;
}

TEST(BestOf, GivesOneAnswerOnEveryThreadCountAndARecordThatVerifiesFastAndInFull) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    std::string firstOut, firstRecord;
    // One thread, several threads, and the program's own default when the option is left out.
    for (const std::vector<std::string>& threads :
         {std::vector<std::string>{"--threads", "1"}, std::vector<std::string>{"--threads", "3"},
          std::vector<std::string>{}}) {
        // Every pass writes the same r.json, so the record verified further down is the one from
        // the last pass.
        std::vector<std::string> arguments = {"group", "rats.csv", "-g", "4", "--best-of", "2000", "-r", "r.json"};
        arguments.insert(arguments.end(), threads.begin(), threads.end());
        const auto grouped = RunProgram(GROUPING_CLI, arguments, folder.Path());
        ASSERT_EQ(grouped.status, 0) << grouped.err;
        // A find from the end limited to position 0 succeeds only if the text begins with these
        // words. The search's standing goes to standard error, which leaves standard output to the
        // groups.
        EXPECT_EQ(grouped.err.rfind("共2000次尝试中最均衡的是第", 0), 0u) << grouped.err;
        EXPECT_NE(grouped.err.find("中位数在"), std::string::npos) << grouped.err;
        const std::string record = WithoutClock(ReadWhole(folder / "r.json"));
        // The first pass sets the reference and then compares with itself; the later passes do the
        // real comparison.
        if (firstOut.empty()) {
            firstOut = grouped.out;
            firstRecord = record;
        }
        EXPECT_EQ(grouped.out, firstOut);
        EXPECT_EQ(record, firstRecord);
    }
    // The comma ends the number, so that 4 does not match 40, nor 2000 match 20000.
    EXPECT_NE(firstRecord.find("\"version\": 4,"), std::string::npos);
    EXPECT_NE(firstRecord.find("\"attempts\": 2000,"), std::string::npos);

    const auto fast = RunProgram(GROUPING_CLI, {"verify", "r.json"}, folder.Path());
    EXPECT_EQ(fast.status, 0) << fast.out << fast.err;
    EXPECT_NE(fast.out.find("快速核对只重算这一次尝试"), std::string::npos) << fast.out;
    // The second form puts the options before the record's name, so the order of arguments is
    // covered as well.
    for (const std::vector<std::string>& full :
         {std::vector<std::string>{"verify", "r.json", "--full"},
          std::vector<std::string>{"verify", "--full", "--threads", "2", "r.json"}}) {
        const auto verified = RunProgram(GROUPING_CLI, full, folder.Path());
        EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
        EXPECT_NE(verified.out.find("完整重算了全部2000次尝试"), std::string::npos) << verified.out;
    }
    // --full of a single run's record is its usual verification.
    const auto single = RunProgram(GROUPING_CLI, {"group", "rats.csv", "-g", "4", "-r", "one.json"}, folder.Path());
    ASSERT_EQ(single.status, 0) << single.err;
    const auto plain = RunProgram(GROUPING_CLI, {"verify", "one.json", "--full"}, folder.Path());
    EXPECT_EQ(plain.status, 0);
    // Compared whole, so a single run's record must bring no word about a search.
    EXPECT_EQ(plain.out, "记录与重算结果一致\n");
}

TEST(BestOf, FiguresShowWhereTheChosenAttemptStands) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const auto grouped =
        RunProgram(GROUPING_CLI, {"group", "rats.csv", "-g", "4", "--best-of", "300", "--figures"}, folder.Path());
    ASSERT_EQ(grouped.status, 0) << grouped.err;
    EXPECT_NE(grouped.out.find("最佳尝试在全部尝试中的位置"), std::string::npos) << grouped.out;
    // The median of 300 attempts is the one of rank 150.
    EXPECT_NE(grouped.out.find("中位数\t150\t"), std::string::npos) << grouped.out;
}

// The workbook's record sheet as openpyxl reads it: the search's items, its exact score as text.
TEST(BestOf, TheWorkbooksRecordSheetHoldsTheSearch) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const auto grouped = RunProgram(
        GROUPING_CLI, {"group", "rats.csv", "-g", "4", "--best-of", "300", "--out", "g.xlsx", "-r", "r.json"},
        folder.Path());
    ASSERT_EQ(grouped.status, 0) << grouped.err;
    // The workbook is read back by a separate Python script, so the check does not lean on the
    // program's own idea of the format.
    const auto read =
        RunProgram(SYSTEM_PYTHON3, {GROUPING_SOURCE_DIR "/tests/cli/print_workbook.py", (folder / "g.xlsx").string()},
                   folder.Path());
    ASSERT_EQ(read.status, 0) << read.err;
    // The record supplies the expected values, so the sheet is held against what was saved rather
    // than against fixed numbers.
    const run_record::RunRecord record = run_record::LoadRecordFile(folder / "r.json", &cli_testing::WindowSha256);
    ASSERT_TRUE(record.search);
    // The searches below start from this heading, because the same words could also stand on a
    // sheet printed earlier.
    const std::size_t sheet = read.out.find("== 运行记录\n");
    // Must stop the test here: without the heading, the substr in the last message would throw.
    ASSERT_NE(sheet, std::string::npos);
    EXPECT_NE(read.out.find("分组方式\t从300次尝试中选最均衡的一次\n", sheet), std::string::npos) << read.out;
    // The index counts from 0 and the sheet from 1, so index 41 is shown as 42.
    EXPECT_NE(read.out.find("最佳尝试（第几次）\t" + std::to_string(record.search->bestIndex + 1) + "\n", sheet),
              std::string::npos);
    EXPECT_NE(read.out.find("最佳分数\t" + run_record::ScoreText(record.search->bestScore) + "\n", sheet),
              std::string::npos);
    // The chosen attempt has the best score, so its rank in the table is 1.
    EXPECT_NE(read.out.find("最佳尝试在全部尝试中的位置\n统计\t名次\t分数不低于\t分数低于\n最佳分数\t1\t", sheet),
              std::string::npos)
        << read.out.substr(sheet);
}

TEST(BestOf, NoAttemptWithinTheToleranceEndsWithTheSearchsMessage) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    // A tolerance of 0 asks for equal sums in all groups, which none of these five attempts
    // reaches.
    const auto result = RunProgram(
        GROUPING_CLI, {"group", "rats.csv", "-g", "4", "-e", "0", "--best-of", "5", "-r", "r.json"}, folder.Path());
    // Status 1 tells a search without a result from a usage error, which ends with 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, core::SearchFoundNoneMessage(5) + "\n");
    EXPECT_EQ(result.out, "");
    // A failed search must not leave a record behind that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(folder / "r.json"));
}

// A record whose groups or end seed were changed, with its figures and
// digests made to fit: the fast check deals the chosen attempt again, the
// full one the whole search.
TEST(BestOf, VerificationCatchesAForgedRecordAtTheDepthAsked) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    ASSERT_EQ(
        RunProgram(GROUPING_CLI, {"group", "rats.csv", "-g", "4", "--best-of", "500", "-r", "r.json"}, folder.Path())
            .status,
        0);
    const run_record::RunRecord genuine = run_record::LoadRecordFile(folder / "r.json", &cli_testing::WindowSha256);
    // The figures come first because the digest is taken of the record as it then stands. With
    // both made to fit, what verify reports must come from dealing again, not from a stale figure
    // or digest.
    const auto refit = [](run_record::RunRecord& record) {
        record.figures = balance::ComputeFigures(run_record::OutcomeOf(record));
        record.contentSha256 = run_record::ContentSha256(record, &cli_testing::WindowSha256);
    };

    // A copy, so that the second forgery starts from the genuine record again.
    run_record::RunRecord swapped = genuine;
    // Both groups keep their sizes and the set of subjects stays the same; only two places are
    // exchanged.
    std::swap(swapped.groups[0].members[0], swapped.groups[1].members[0]);
    refit(swapped);
    run_record::SaveRecordFile(folder / "swapped.json", swapped);
    const auto fast = RunProgram(GROUPING_CLI, {"verify", "swapped.json"}, folder.Path());
    EXPECT_EQ(fast.status, 1) << fast.err;
    // The first place that differs is named, here the first member of group 1.
    EXPECT_NE(fast.out.find("第1组第1个成员记录为"), std::string::npos) << fast.out;

    run_record::RunRecord endMoved = genuine;
    // The end seed depends on the whole search, not on the chosen attempt alone.
    endMoved.parameters.seedAtEnd += 1;
    refit(endMoved);
    run_record::SaveRecordFile(folder / "end.json", endMoved);
    // The fast check does not reach the end seed, so passing here is the expected limit of its
    // depth. The full check below must find the change.
    EXPECT_EQ(RunProgram(GROUPING_CLI, {"verify", "end.json"}, folder.Path()).status, 0);
    const auto full = RunProgram(GROUPING_CLI, {"verify", "end.json", "--full"}, folder.Path());
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.out.find("结束时的随机种子"), std::string::npos) << full.out;
}

struct SearchUsage {
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // bytes of the struct.
    friend void PrintTo(const SearchUsage& c, std::ostream* out) { *out << c.name; }
    // Also becomes the end of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> arguments;
    std::string message;  // the first line of standard error
};

class BadSearchUsage : public ::testing::TestWithParam<SearchUsage> {};

// Told before the roster is read: the roster named here does not exist.
TEST_P(BadSearchUsage, IsToldWithStatus2BeforeAnythingIsRead) {
    const SearchUsage& c = GetParam();
    // The folder stays empty, so reading either file named in the cases would fail with some other
    // message.
    ScratchFolder folder;
    const auto result = RunProgram(GROUPING_CLI, c.arguments, folder.Path());
    EXPECT_EQ(result.status, 2);
    // Compared whole: the message, the hint, and nothing else.
    EXPECT_EQ(result.err, c.message + "\n" + kHint);
    EXPECT_EQ(result.out, "");
}

// One message answers zero, negative, too large, non-numeric and empty counts alike.
const std::string kAttemptsRefused = core::kMsgSearchAttemptsRefused;

// The thread counts 0 and 257 lie just outside the range 1 to 256. The negative count is written
// with an equals sign, which ties the value to its option although it begins with a dash. The
// cases without a search or without --full show that --threads is refused where there is nothing
// to share out, not silently ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSearchUsage,
    ::testing::Values(
        SearchUsage{"NoAttempts", {"group", "none.csv", "-g", "2", "--best-of", "0"}, kAttemptsRefused},
        SearchUsage{"NegativeAttempts", {"group", "none.csv", "-g", "2", "--best-of=-5"}, kAttemptsRefused},
        SearchUsage{
            "AttemptsAboveTheLimit", {"group", "none.csv", "-g", "2", "--best-of", "100000001"}, kAttemptsRefused},
        SearchUsage{"AttemptsNotANumber", {"group", "none.csv", "-g", "2", "--best-of", "1e6"}, kAttemptsRefused},
        SearchUsage{"AttemptsEmpty", {"group", "none.csv", "-g", "2", "--best-of", ""}, kAttemptsRefused},
        SearchUsage{"NoThreads",
                    {"group", "none.csv", "-g", "2", "--best-of", "9", "--threads", "0"},
                    "--threads 须为 1 到 256 之间的整数：“0”"},
        SearchUsage{"TooManyThreads",
                    {"group", "none.csv", "-g", "2", "--best-of", "9", "--threads", "257"},
                    "--threads 须为 1 到 256 之间的整数：“257”"},
        SearchUsage{"ThreadsNotANumber",
                    {"group", "none.csv", "-g", "2", "--best-of", "9", "--threads", "all"},
                    "--threads 须为 1 到 256 之间的整数：“all”"},
        SearchUsage{
            "ThreadsWithoutASearch", {"group", "none.csv", "-g", "2", "--threads", "2"}, "--threads 只用于 --best-of"},
        SearchUsage{"VerifyThreadsWithoutFull", {"verify", "none.json", "--threads", "2"}, "--threads 只用于 --full"},
        SearchUsage{"AttemptsTwice",
                    {"group", "none.csv", "-g", "2", "--best-of", "9", "--best-of", "8"},
                    "选项 --best-of 只能给一次"}),
    [](const auto& test) { return std::string(test.param.name); });

// With strata, a measure and a typed seed: the same answer on any thread
// count, a record holding the design, verified fast and in full.
TEST(BestOf, ADesignedSearchIsRecordedAndVerified) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    std::string firstOut;
    // The typed seed fixes the starting point, so the two runs may differ only through the number
    // of threads.
    for (const char* threads : {"1", "4"}) {
        const auto grouped =
            RunProgram(GROUPING_CLI,
                       {"group", "rats.csv", "-g", "4", "--stratify", "性别", "--measure", "肿瘤体积(mm3)=0.1",
                        "--seed", "12345", "--best-of", "3000", "--threads", threads, "-r", "r.json"},
                       folder.Path());
        ASSERT_EQ(grouped.status, 0) << grouped.err;
        // Taken from the run on one thread; the run on four must give the same groups.
        if (firstOut.empty()) firstOut = grouped.out;
        EXPECT_EQ(grouped.out, firstOut);
    }
    // The record of the second run, which wrote over the first.
    const std::string record = ReadWhole(folder / "r.json");
    EXPECT_NE(record.find("\"version\": 4,"), std::string::npos);
    // The typed seed must appear as the seed at the start, since verification deals again from it.
    EXPECT_NE(record.find("\"seedAtStart\": 12345,"), std::string::npos);
    EXPECT_NE(record.find("\"design\": {"), std::string::npos);
    // Both depths must deal with the strata and the measure from the record, as no roster or
    // design is named here.
    for (const std::vector<std::string>& verify :
         {std::vector<std::string>{"verify", "r.json"}, std::vector<std::string>{"verify", "r.json", "--full"}}) {
        const auto verified = RunProgram(GROUPING_CLI, verify, folder.Path());
        EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    }
}

TEST(BestOf, HelpNamesTheOptions) {
    ScratchFolder folder;
    const auto group = RunProgram(GROUPING_CLI, {"group", "--help"}, folder.Path());
    // Looked for on standard output, where help that was asked for belongs; only the options'
    // names are pinned, so the wording around them may change.
    EXPECT_NE(group.out.find("--best-of N"), std::string::npos) << group.out;
    EXPECT_NE(group.out.find("--threads K"), std::string::npos) << group.out;
    const auto verify = RunProgram(GROUPING_CLI, {"verify", "--help"}, folder.Path());
    EXPECT_NE(verify.out.find("--full"), std::string::npos) << verify.out;
}

}  // namespace

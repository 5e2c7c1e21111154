// Blinded groups on the command line: codes on standard output and in the
// coded list, never a treatment; the key kept apart and checked against its
// record; the lists read back by openpyxl.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_run.h"
#include "scratch.h"

namespace {

using cli_testing::ReadWhole;
using cli_testing::RunProgram;

// Each test runs the grouping program in a scratch folder and judges it by its exit status, its
// two output streams and the files it leaves there. BlindedRun builds the command line of the full
// blinded runs; the roster is read from the source tree, while the other file names are relative
// and land in the folder. The same four treatments are dealt and searched for, so a name found
// outside the key means that the blinding leaks. Keys and records stay in the folder between runs,
// so the order of runs within a test matters.
const std::string kRats = GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv";
// These must stay the same names as the comma-separated list in BlindedRun, or the searches would
// look for words the program was never given.
const char* const kTreatments[] = {"溶媒对照", "低剂量", "中剂量", "高剂量"};

// Four treatments go with -g 4, because the program demands one for each group. An empty coding
// leaves --blind out.
std::vector<std::string> BlindedRun(const std::string& coding, const std::string& key, const std::string& list) {
    std::vector<std::string> arguments = {
        "group",   kRats,        "-g",        "4", "--treatments", "溶媒对照,低剂量,中剂量,高剂量",
        "--study", "TX-2026-07", "--key",     key, "--coded-list", list,
        "-r",      "run.json",   "--methods", "zh"};
    // Index 6 lies just after the treatments' value and before --study, so no option is parted
    // from its value.
    if (!coding.empty()) arguments.insert(arguments.begin() + 6, {"--blind", coding});
    return arguments;
}

TEST(BlindedCommandLine, NoTreatmentOnStandardOutputOrInTheCodedList) {
    for (const std::string coding : {"letters", "digits"}) {
        for (const char* list : {"list.csv", "list.xlsx"}) {
            // A new folder for each pass is needed, because a run refuses a key file that already
            // exists and every pass names it key.csv.
            ScratchFolder folder;
            const auto result = RunProgram(GROUPING_CLI, BlindedRun(coding, "key.csv", list), folder.Path());
            ASSERT_EQ(result.status, 0) << result.err;
            std::string listText = ReadWhole(folder / list);
            // A workbook is a zip archive, so a treatment name could hide from a search of its
            // bytes. The cells printed by openpyxl take the place of the raw text.
            if (std::string(list).ends_with(".xlsx")) {
                const auto read = RunProgram(SYSTEM_PYTHON3, {GROUPING_SOURCE_DIR "/tests/cli/print_workbook.py", list},
                                             folder.Path());
                ASSERT_EQ(read.status, 0) << read.err;
                listText = read.out;
                EXPECT_NE(listText.find("编号\t体重\t编码"), std::string::npos) << listText;
            }
            for (const char* treatment : kTreatments) {
                EXPECT_EQ(result.out.find(treatment), std::string::npos) << coding << " stdout: " << treatment;
                EXPECT_EQ(result.err.find(treatment), std::string::npos) << coding << " stderr: " << treatment;
                EXPECT_EQ(listText.find(treatment), std::string::npos) << coding << " " << list << ": " << treatment;
                EXPECT_EQ(ReadWhole(folder / "run.json").find(treatment), std::string::npos) << "record";
                // The key must hold each name. This also proves that the searches above look for
                // the names really used.
                EXPECT_NE(ReadWhole(folder / "key.csv").find(treatment), std::string::npos) << "key";
            }
            // No group number either: the long form goes by code, the methods list groups by code.
            EXPECT_EQ(result.out.rfind("编码\t编号\t体重\t", 0), 0u) << result.out;
            // The Chinese methods paragraph shares standard output with the table, so this search
            // covers both.
            EXPECT_EQ(result.out.find("1组"), std::string::npos);
            EXPECT_EQ(listText.find("组别"), std::string::npos);
            // Finding the study name also shows that the list has content, so the searches that
            // must find nothing did not pass on an empty text.
            EXPECT_NE(listText.find("TX-2026-07"), std::string::npos);
        }
    }
}

TEST(BlindedCommandLine, TheKeyVerifiesWithItsRecordOnlyAndIsNeverWrittenOver) {
    ScratchFolder folder;
    ASSERT_EQ(RunProgram(GROUPING_CLI, BlindedRun("letters", "key.xlsx", "list.csv"), folder.Path()).status, 0);
    // The rename keeps the first record for verify and frees the name run.json, so that its
    // absence after the refused run means something.
    std::filesystem::rename(folder / "run.json", folder / "first.json");
    // The list gets a new name, which leaves the key as the one output that already exists.
    const auto again = RunProgram(GROUPING_CLI, BlindedRun("letters", "key.xlsx", "list2.csv"), folder.Path());
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.err, "钥匙文件“key.xlsx”已存在：为免覆盖另一次分组的钥匙，请换一个文件名或先移走它\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "run.json"));
    // Another run: another seed.
    std::vector<std::string> another = BlindedRun("digits", "key2.csv", "list2.csv");
    // Without --seed the program deals from seed 0, so this run would repeat the groups of the
    // first.
    another.insert(another.end(), {"--seed", "5"});
    ASSERT_EQ(RunProgram(GROUPING_CLI, another, folder.Path()).status, 0);

    // openpyxl reads the key's warning and its table.
    const auto read =
        RunProgram(SYSTEM_PYTHON3, {GROUPING_SOURCE_DIR "/tests/cli/print_workbook.py", "key.xlsx"}, folder.Path());
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out.rfind("== 钥匙\n警告：", 0), 0u) << read.out;
    EXPECT_NE(read.out.find("编码\t组别\t处理\n"), std::string::npos) << read.out;

    // With --key, verify does two checks and prints a line for each: the record against the
    // recomputed groups, then the key against the record.
    const auto own = RunProgram(GROUPING_CLI, {"verify", "first.json", "--key", "key.xlsx"}, folder.Path());
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "记录与重算结果一致\n钥匙与记录相符\n");
    const auto other = RunProgram(GROUPING_CLI, {"verify", "first.json", "--key", "key2.csv"}, folder.Path());
    EXPECT_EQ(other.status, 2);
    // Only the start and a later sentence of the message are compared, so the wording between them
    // may vary.
    EXPECT_EQ(other.err.rfind("钥匙文件“key2.csv”：钥匙属于另一", 0), 0u) << other.err;
    EXPECT_NE(other.err.find("不是这份记录的钥匙。"), std::string::npos) << other.err;
}

TEST(BlindedCommandLine, BadInputIsRefusedBeforeAnythingIsWritten) {
    // The message is kept without its final newline, which the comparison adds.
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // A bare --blind means letters, as the case with 30 groups shows: 60 divides by 30, so the
    // total is no obstacle, but 30 codes exceed the 26 letters.
    const Case cases[] = {
        {{"--treatments", "甲,乙,甲,丙"}, "第1组与第3组的处理名称相同（“甲”）!"},
        {{"--treatments", "甲,乙,丙"}, "给出了3个处理，但分组数为4，须每组一个处理!"},
        {{"--blind", "--key", "k.csv", "--total", "60", "-g", "30"}, "字母编码最多只能用于26组，现有30组!"},
        {{"--blind"}, "使用盲法编码时须用 --key 指定保存钥匙的文件（钥匙只此一份）"},
        {{"--key", "k.csv"}, "--key、--coded-list 和 --coded-list-order 只用于盲法编码（--blind）"},
        {{"--blind=colours", "--key", "k.csv"}, "--blind 的值须为 letters（字母）或 digits（三位数）：“colours”"},
        // A word after --blind that is no coding is not taken for one.
        {{"--blind", "colours", "--key", "k.csv"}, "无法识别的参数：“colours”\n运行 grouping-cli --help 查看用法。"},
        {{"--blind", "--key", "k.json"}, "--key 的文件名须以 .csv 或 .xlsx 结尾：“k.json”"},
        {{"--blind", "--key", "k.csv", "--coded-list", "k.csv"}, "钥匙和编码名单须保存为不同的文件"},
        {{"--blind", "--key", "k.csv", "--figures"},
         "--figures 不能与盲法编码同用：分组统计按组号列出，会透露编码对应的组别"},
        {{"--methods", "fr"}, "--methods 的值须为 zh（中文）或 en（英文）：“fr”"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"group", kRats, "-r", "run.json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // A case with its own -g keeps it; the others get 4. The case of three treatments relies
        // on this, since its message names 4 groups.
        if (std::find(arguments.begin(), arguments.end(), "-g") == arguments.end())
            arguments.insert(arguments.end(), {"-g", "4"});
        const auto result = RunProgram(GROUPING_CLI, arguments, folder.Path());
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
        // A file named stdin may be in the folder, but then the record must be absent.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()) ||
                    (std::filesystem::exists(folder / "stdin") && !std::filesystem::exists(folder / "run.json")))
            << c.message;
        // The second alternative above rules out only run.json, so the key needs its own check.
        EXPECT_FALSE(std::filesystem::exists(folder / "k.csv")) << c.message;
    }
}

TEST(BlindedCommandLine, ADesignFileCarriesThePlanAndTheOptionsOverrideIt) {
    ScratchFolder folder;
    // The file alone turns blinding on: the command below has no --blind, yet its --key is
    // accepted. The file's study name TX-1 gives way to --study TX-2, while the operator and
    // remarks stay.
    cli_testing::WriteWhole(folder / "plan.json", R"({
	"format": "subject-grouping-design",
	"version": 2,
	"columns": [],
	"balanceWithinStrata": false,
	"weightReading": "whole-number",
	"seed": {"source": "process"},
	"treatments": ["溶媒对照", "低剂量", "中剂量", "高剂量"],
	"blinding": "digits",
	"study": {"name": "TX-1", "operator": "王敏", "remarks": "第一批"}
}
)");
    const auto result = RunProgram(
        GROUPING_CLI, {"group", kRats, "-g", "4", "--design", "plan.json", "--study", "TX-2", "--key", "key.csv"},
        folder.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string key = ReadWhole(folder / "key.csv");
    // The treatment is searched for with a comma before it and the line end after it, so it must
    // be the last field of its line.
    for (const char* text : {"研究名称,TX-2\r\n", "操作者,王敏\r\n", "备注,第一批\r\n", ",溶媒对照\r\n"}) {
        EXPECT_NE(key.find(text), std::string::npos) << text << "\n" << key;
    }
    // Three-digit codes on standard output; the plain run's groups, coded.
    EXPECT_EQ(result.out.find("\nA\t"), std::string::npos);
    const auto plain = RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4"}, folder.Path());
    // One newline belongs to the heading. For 40 rats there are 41 lines, so 40 rows and 80 bytes
    // more in the coded output.
    const auto rows = static_cast<std::size_t>(std::count(plain.out.begin(), plain.out.end(), '\n') - 1);
    // Every row's group number (1 byte) became a code (3 bytes); the heading 组别 became 编码 (as long).
    EXPECT_EQ(result.out.size(), plain.out.size() + 2 * rows);
}

TEST(BlindedCommandLine, WithoutTheNewOptionsTheOutputIsAsBefore) {
    ScratchFolder folder;
    const auto plain = RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4"}, folder.Path());
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.rfind("组别\t编号\t体重\t", 0), 0u);
    // The methods alone after --out: the paragraph and nothing else.
    const auto methods =
        RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4", "--out", "g.csv", "--methods", "en"}, folder.Path());
    ASSERT_EQ(methods.status, 0) << methods.err;
    EXPECT_EQ(methods.out.rfind("40 subjects were allocated at random to 4 groups (10 each)", 0), 0u) << methods.out;
    // The first newline is the last character, so the paragraph is a single line. An empty output
    // would also satisfy this, as both sides would be npos; the check of the opening words
    // excludes it.
    EXPECT_EQ(methods.out.find('\n'), methods.out.size() - 1);
}

}  // namespace

// Records verified from the command line, and the groups written to files
// read back: by this program's reader and, for the workbook, by openpyxl.

#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"
#include "roster_io/block_reader.h"
#include "run_record/record_file.h"
#include "scratch.h"
#include "window_first_run.h"

namespace {

using cli_testing::ReadWhole;
using cli_testing::RunProgram;
using cli_testing::TableOf;
using cli_testing::WriteWhole;

// The roster's bytes, not its path. Tests that group it write their own copy into the scratch
// folder, while the window's run takes the text directly.
const std::string kRats = ReadWhole(GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv");

// A record the window would save of its first run on the forty rats.
std::filesystem::path SaveWindowRecord(const ScratchFolder& folder, const std::string& name) {
    // The two box texts are the tolerance and the number of groups, in that order. The outcome is
    // dereferenced below, so this roster and these boxes must be ones that give groups.
    const cli_testing::WindowRun window = cli_testing::WindowFirstRun(kRats, {"0.05", "4"});
    const std::filesystem::path path = folder / name;
    // The moment is a fixed text, so the saved record does not depend on when the test runs.
    run_record::SaveRecordFile(path, cli_testing::WindowRecord(*window.outcome, "2026-12-24 09:30:00 UTC+08:00"));
    return path;
}

// The record comes from the window's code and the check from the command line, so both must work
// out the same groups from the same stored inputs.
TEST(Verify, AgreesOnARecordTheWindowSaved) {
    ScratchFolder folder;
    const auto result =
        RunProgram(GROUPING_CLI, {"verify", SaveWindowRecord(folder, "run.json").string()}, folder.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "记录与重算结果一致\n");
    EXPECT_EQ(result.err, "");
}

// Status 2 means the record was refused before any comparison, in contrast to status 1 for a
// record that is read but gives another result.
TEST(Verify, RefusesAnEditedRecordAndNamesTheFile) {
    ScratchFolder folder;
    const std::filesystem::path path = SaveWindowRecord(folder, "run.json");
    std::string text = ReadWhole(path);
    // One weight changed by hand: the digests no longer fit.
    const std::size_t at = text.find("\"180\"");
    // Fatal on purpose: replace with npos as its position would throw.
    ASSERT_NE(at, std::string::npos);
    // The quotes belong to the search text, so a whole value is matched and not part of a longer
    // number. Five characters replace five, which leaves the file well formed and changes one
    // digit only.
    text.replace(at, 5, "\"181\"");
    WriteWhole(path, text);
    const auto result = RunProgram(GROUPING_CLI, {"verify", path.string()}, folder.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The message holds the bare file name although the full path was passed. Messages about
    // rosters differ in this: they repeat the path as given.
    EXPECT_EQ(result.err.rfind("无法核对“run.json”：", 0), 0u) << result.err;
}

// Covers the case the digests cannot catch: a record consistent in itself whose groups do not
// follow from its parameters.
TEST(Verify, TellsWhereARecordThatReadsWellDiffers) {
    ScratchFolder folder;
    const std::filesystem::path path = SaveWindowRecord(folder, "run.json");
    // Another starting seed, the record's digests made to fit it.
    run_record::RunRecord record = run_record::LoadRecordFile(path, &cli_testing::WindowSha256);
    // The seed has to change before the digest is computed, and the digest before the record is
    // saved. With the old digest the record would be refused with status 2, as in the test above,
    // and the comparison would never be reached.
    record.parameters.seedAtStart = 12345;
    record.contentSha256 = run_record::ContentSha256(record, &cli_testing::WindowSha256);
    run_record::SaveRecordFile(path, record);
    const auto result = RunProgram(GROUPING_CLI, {"verify", path.string()}, folder.Path());
    // Status 1 is kept for a recalculation that differs, and the finding goes to standard output
    // because it is the answer asked for, not an error.
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out.rfind("记录与重算结果不一致：", 0), 0u) << result.out;
}

TEST(Verify, RefusesWhatIsNoRecord) {
    ScratchFolder folder;
    WriteWhole(folder / "roster.json", kRats);
    // A readable file that is no record and a file that does not exist must end the same way, each
    // named by its file name alone.
    for (const std::string& path : {(folder / "roster.json").string(), (folder / "none.json").string()}) {
        const auto result = RunProgram(GROUPING_CLI, {"verify", path}, folder.Path());
        EXPECT_EQ(result.status, 2) << path;
        EXPECT_EQ(result.err.rfind("无法核对“" + std::filesystem::path(path).filename().string() + "”：", 0), 0u)
            << result.err;
    }
}

// Closes the circle within the command line: a record it writes itself must be accepted by its own
// verify command in a new process.
TEST(RecordOption, WritesARecordThatVerifies) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const auto grouped = RunProgram(
        GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--record", (folder / "r.json").string()},
        folder.Path());
    ASSERT_EQ(grouped.status, 0) << grouped.err;
    const auto verified = RunProgram(GROUPING_CLI, {"verify", (folder / "r.json").string()}, folder.Path());
    EXPECT_EQ(verified.status, 0) << verified.err;
}

// The parameter is the ending of the output file. "CSV" is there to show that capitals in the
// ending are accepted.
class OutputFile : public ::testing::TestWithParam<const char*> {};

// CSV and TSV read back by the roster reader give the long form of standard output.
TEST_P(OutputFile, HoldsTheLongFormOfStandardOutput) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const std::string out = (folder / (std::string("groups.") + GetParam())).string();
    // Two separate processes can be compared because the first run after a start gives the same
    // groups each time for the same roster and options.
    const auto onStdout = RunProgram(GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4"}, folder.Path());
    const auto toFile =
        RunProgram(GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--out", out}, folder.Path());
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // With --out the groups go to the file only, so standard output has to stay empty.
    EXPECT_EQ(toFile.out, "");
    const std::string bytes = ReadWhole(out);
    if (std::string(GetParam()) == "csv") {
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "a UTF-8 mark for spreadsheets";
    }
    // The reader must drop the UTF-8 mark. If it stayed, it would stick to the first heading cell
    // and the rows would differ.
    EXPECT_EQ(roster_io::ReadBlockFromBytes(bytes).rows, TableOf(onStdout.out));
}

// Without a name generator the cases are numbered, so a failure at /1 concerns "tsv".
INSTANTIATE_TEST_SUITE_P(Kinds, OutputFile, ::testing::Values("csv", "tsv", "CSV"));

// The parameterized suite is registered as Kinds/OutputFile, so the plain tests named OutputFile
// form a suite of their own and do not clash with it.
TEST(OutputFile, AWorkbookHoldsTheGridTheLongFormAndTheRecord) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const std::string workbook = (folder / "groups.xlsx").string();
    const auto onStdout = RunProgram(GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4"}, folder.Path());
    const auto toFile = RunProgram(
        GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--out", workbook}, folder.Path());
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // openpyxl prints each sheet's name, then its rows tab-separated.
    const auto read =
        RunProgram(SYSTEM_PYTHON3, {GROUPING_SOURCE_DIR "/tests/cli/print_workbook.py", workbook}, folder.Path());
    ASSERT_EQ(read.status, 0) << read.err;
    // The sheets are found by their printed headings and must come in this order: grid, long form,
    // record. The checks on both positions are fatal because the offsets further down are
    // calculated from them.
    const std::size_t longForm = read.out.find("== 分组明细\n");
    const std::size_t record = read.out.find("== 运行记录\n");
    // The grid as the window shows it: each group's label row, its IDs, its weights.
    ASSERT_EQ(read.out.rfind("== 分组结果\n1组:\n编号\tR", 0), 0u) << read.out.substr(0, 200);
    ASSERT_NE(longForm, std::string::npos);
    ASSERT_NE(record, std::string::npos);
    // Standard output ends its lines with CR LF, the printed workbook with LF alone, so the
    // carriage returns are dropped before comparing.
    std::string expected;
    for (const char c : onStdout.out) {
        if (c != '\r') expected.push_back(c);
    }
    // size() counts bytes, as find does, so the Chinese heading needs no special care.
    const std::size_t longFormStart = longForm + std::string("== 分组明细\n").size();
    // The slice ends right where the record's heading begins, so extra rows at the end of the long
    // form would be noticed too.
    EXPECT_EQ(read.out.substr(longFormStart, record - longFormStart), expected);
    // The search begins at the record's heading, so the line cannot be matched in an earlier
    // sheet.
    EXPECT_NE(read.out.find("本次启动后第几次分组\t1\n", record), std::string::npos);
}

TEST(OutputFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    // The name ends in .csv and so passes the check of the ending; the failure comes only when the
    // file is to be put in place.
    std::filesystem::create_directory(folder / "groups.csv");  // a folder where the file would go
    const auto result = RunProgram(
        GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--out", (folder / "groups.csv").string()},
        folder.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("无法保存文件“" + (folder / "groups.csv").string() + "”：", 0), 0u) << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "groups.csv"));
}

// --figures may only add text: the plain output must come first, unchanged to the byte.
TEST(Figures, FollowTheLongFormAfterAnEmptyLine) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    const auto plain = RunProgram(GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4"}, folder.Path());
    const auto figures =
        RunProgram(GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--figures"}, folder.Path());
    ASSERT_EQ(figures.status, 0) << figures.err;
    // Fatal because the next line skips exactly this prefix, and substr would throw on a shorter
    // text.
    ASSERT_EQ(figures.out.rfind(plain.out + "\r\n各组统计\r\n", 0), 0u) << figures.out;
    // The 2 skips the CR LF of the empty line, so the first row of the table is the caption 各组统计.
    const auto tables = TableOf(figures.out.substr(plain.out.size() + 2));
    // The group captions, the columns' own, then one row a group with its members counted.
    ASSERT_GE(tables.size(), 7u);
    // Rows 0 and 1 are captions, row 2 the column headings and rows 3 to 6 the groups, hence at
    // least 7 rows. Forty rats in four groups make 10 members each.
    EXPECT_EQ(tables[2][0], "组别");
    for (std::size_t g = 1; g <= 4; ++g) {
        EXPECT_EQ(tables[2 + g][0], std::to_string(g));
        EXPECT_EQ(tables[2 + g][1], "10");
    }
    EXPECT_NE(figures.out.find("相邻组相差\r\n两组\t检验所用偏差\t超过误差范围\r\n第1组与第2组\t"), std::string::npos);
    EXPECT_NE(figures.out.find("任两组最大相差\r\n任意两组最大相差"), std::string::npos);
    EXPECT_EQ(figures.out.find("各组各层只数"), std::string::npos) << "no design, no design tables";
    // A designed run's figures add the design's tables: here each group's strata.
    const auto designed = RunProgram(
        GROUPING_CLI, {"group", (folder / "rats.csv").string(), "-g", "4", "--stratify", "性别", "--figures"},
        folder.Path());
    ASSERT_EQ(designed.status, 0) << designed.err;
    // Group 1 must show 5 females and 5 males, 10 in total: stratifying by sex spreads both
    // evenly.
    EXPECT_NE(designed.out.find("各组各层只数\r\n组别\t雌\t雄\t合计\r\n1\t5\t5\t10\r\n"), std::string::npos)
        << designed.out;
}

}  // namespace

namespace {

// The CSV runs serve as the reference: the workbook is built from the same files, so choosing a
// sheet must give the same output as its CSV.
TEST(Workbook, ARosterSheetGroupsAsItsCsvAndTheSheetIsChosenByNameOrPlace) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    WriteWhole(folder / "mice.csv", "编号,体重\nM1,20\nM2,21\nM3,22\nM4,20\n");
    const std::string workbook = (folder / "rosters.xlsx").string();
    // After the workbook's path the script takes pairs of a CSV file and a sheet name, and their
    // order sets the place of each sheet.
    const auto written = RunProgram(SYSTEM_PYTHON3,
                                    {GROUPING_SOURCE_DIR "/tests/cli/write_workbook.py", workbook,
                                     (folder / "rats.csv").string(), "大鼠", (folder / "mice.csv").string(), "小鼠"},
                                    folder.Path());
    ASSERT_EQ(written.status, 0) << written.err;
    // options is taken by value because the fixed arguments are inserted in front of it.
    const auto group = [&](const std::string& roster, std::vector<std::string> options) {
        options.insert(options.begin(), {"group", roster, "-g", "2"});
        return RunProgram(GROUPING_CLI, options, folder.Path());
    };
    const auto ratsCsv = group((folder / "rats.csv").string(), {});
    const auto miceCsv = group((folder / "mice.csv").string(), {});
    ASSERT_EQ(ratsCsv.status, 0) << ratsCsv.err;
    EXPECT_EQ(group(workbook, {}).out, ratsCsv.out) << "the first sheet";
    EXPECT_EQ(group(workbook, {"--sheet", "小鼠"}).out, miceCsv.out);
    // Places count from 1, so "2" means the second sheet, 小鼠, and "3" below is neither a name nor
    // a place in this workbook.
    EXPECT_EQ(group(workbook, {"--sheet", "2"}).out, miceCsv.out);
    const auto missing = group(workbook, {"--sheet", "3"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("无法打开名单文件“" + workbook + "”：", 0), 0u) << missing.err;
    // Even "1" is refused for a text file: the option is reported rather than silently ignored.
    const auto text = group((folder / "rats.csv").string(), {"--sheet", "1"});
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(text.err, "无法打开名单文件“" + (folder / "rats.csv").string() +
                            "”：不是工作簿，没有工作表“1”（--sheet 只用于 XLSX、ODS 文件）\n");
}

}  // namespace

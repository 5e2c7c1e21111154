// The record laid out as captions and tables, as the printed record and the
// workbook's record sheet both show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_fixture.h"
#include "run_record/record_tables.h"
#include "tests/support/mouse_roster.h"

namespace {

using run_record::CellKind;
using Texts = std::vector<std::string>;

Texts TextsOf(const std::vector<run_record::RecordCell>& cells) {
    Texts texts;
    for (const auto& cell : cells) texts.push_back(cell.text);
    return texts;
}

// IDs and weights as typed, two weights not read whole, one repeated ID.
const core::MemoryRoster kLabRoster(
    {{"M001", "20.50"}, {"007", "23"}, {"大鼠3", "25kg"}, {"007", "30"}, {"5", "22.0"}, {"6", "19"}});

TEST(RecordTables, EveryTableHoldsOneValueACellWithTypedTextsAsTyped) {
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "6", "2"}, kLabRoster);
    const run_record::RecordTable members = run_record::GroupMembersTable(record);
    EXPECT_EQ(members.heading, (Texts{"组别", "序号", "编号", "体重", "名单行号"}));
    ASSERT_EQ(members.rows.size(), 6u);
    for (const auto& row : members.rows) {
        ASSERT_EQ(row.size(), members.heading.size());
        EXPECT_EQ(row[2].kind, CellKind::kTyped);
        EXPECT_EQ(row[4].kind, CellKind::kNumber);
        const std::size_t rosterRow = std::stoul(row[4].text);
        // A repeated ID shows the texts of the first row bearing it.
        const std::size_t shown = rosterRow == 4 ? 2 : rosterRow;
        EXPECT_EQ(row[2].text, record.roster[shown - 1].id);
        EXPECT_EQ(row[3].text, record.roster[shown - 1].weight);
    }

    const run_record::RecordTable roster = run_record::RosterTable(record);
    ASSERT_EQ(roster.rows.size(), 6u);
    EXPECT_EQ(TextsOf(roster.rows[0]), (Texts{"1", "M001", "20.50"}));
    EXPECT_EQ(TextsOf(roster.rows[3]), (Texts{"4", "007", "30"}));

    const run_record::RecordTable figures = run_record::FiguresTable(record);
    ASSERT_EQ(figures.rows.size(), 2u);
    EXPECT_EQ(figures.heading.size(), figures.rows[0].size());
    EXPECT_EQ(run_record::RepeatedIdsTable(record).rows.size(), 1u);
    EXPECT_EQ(TextsOf(run_record::RepeatedIdsTable(record).rows[0]), (Texts{"4", "007", "2"}));

    std::vector<std::string> captions;
    for (const auto& item : run_record::RecordHeader(record)) {
        captions.push_back(item.caption);
        EXPECT_FALSE(item.value.text.empty()) << item.caption;
    }
    EXPECT_EQ(captions,
              (Texts{"日期时间", "程序版本", "本次启动后第几次分组", "起始随机种子", "误差范围", "误差范围读作", "总数",
                     "组数", "检验方式", "检验所计体重", "尝试次数", "失败次数", "名单SHA-256"}));
}

// The mouse roster's figures: the weights as typed beside the whole-number
// readings the balance test counted, each set under its own caption.
TEST(RecordTables, TheFiguresShowTheWeightsAsTypedBesideWhatTheTestCounted) {
    const core::MemoryRoster mice(testing_support::MouseSubjects());
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.05", "60", "4"}, mice);
    const run_record::RecordTable figures = run_record::FiguresTable(record);
    ASSERT_EQ(figures.headingGroups.size(), 3u);
    EXPECT_EQ(figures.headingGroups[1].caption, "按输入的体重（含小数）");
    EXPECT_EQ(figures.headingGroups[2].caption, "检验所计体重（整数部分）");
    std::size_t spanned = 0;
    for (const auto& group : figures.headingGroups) spanned += group.columns;
    EXPECT_EQ(spanned, figures.heading.size());
    ASSERT_EQ(figures.rows.size(), 4u);
    // group, members, typed sum, mean, SD, min, max, then the test's sum, mean, SD, min, max
    const std::vector<Texts> expected = {
        {"1", "15", "304.59", "20.31", "1.42", "18.00", "22.41", "298", "19.87"},
        {"2", "15", "307.59", "20.51", "1.57", "18.40", "22.90", "299", "19.93"},
        {"3", "15", "310.91", "20.73", "1.52", "18.22", "22.80", "302", "20.13"},
        {"4", "15", "306.09", "20.41", "1.70", "18.33", "22.90", "298", "19.87"},
    };
    for (std::size_t g = 0; g < 4; ++g) {
        ASSERT_EQ(figures.rows[g].size(), figures.heading.size());
        const Texts row = TextsOf(figures.rows[g]);
        EXPECT_EQ(Texts(row.begin(), row.begin() + 9), expected[g]) << g;
    }

    // Counted on the actual weights: the second set says so and holds the decimal sums.
    const auto decimal =
        testing_support::RecordGroupingRunCounting({"0.05", "60", "4"}, mice, core::WeightReading::kDecimal);
    ASSERT_TRUE(decimal.outcome);
    const run_record::RunRecord decimalRecord =
        run_record::MakeRecord(*decimal.outcome, record_testing::kContext, record_testing::kSha256);
    const run_record::RecordTable decimalFigures = run_record::FiguresTable(decimalRecord);
    EXPECT_EQ(decimalFigures.headingGroups[2].caption, "检验所计体重（含小数）");
    for (const auto& row : decimalFigures.rows) EXPECT_EQ(row[2].text, row[7].text);  // typed sum = tested sum
    EXPECT_EQ(run_record::RecordHeader(decimalRecord)[9].value.text, "实际体重（含小数）");
}

TEST(RecordTables, PartlyReadWeightsAreCountedAndAFewNamedWithAPointerToTheAppendix) {
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "6", "2"}, kLabRoster);
    const run_record::RecordTable partly = run_record::PartlyReadTable(record);
    ASSERT_EQ(partly.rows.size(), 3u);  // 20.50, 25kg, 22.0
    EXPECT_EQ(TextsOf(partly.rows[1]), (Texts{"3", "大鼠3", "25kg", "25"}));
    EXPECT_EQ(run_record::PartlyReadSummary(record, 5),
              "共3个体重未完整读成数字：第1行“20.50”按20计，第3行“25kg”按25计，第5行“22.0”按22计。");
    EXPECT_EQ(run_record::PartlyReadSummary(record, 2),
              "共3个体重未完整读成数字：第1行“20.50”按20计，第3行“25kg”按25计，……（全部见附录）");
    const run_record::RunRecord whole = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    EXPECT_EQ(run_record::PartlyReadSummary(whole, 5), "");

    // 25kg has no weight as typed: a column counts it and a table names it.
    const run_record::RecordTable figures = run_record::FiguresTable(record);
    ASSERT_EQ(figures.heading[2], "非数字");
    EXPECT_EQ(TextsOf(run_record::NotNumbersTable(record).rows.at(0)), (Texts{"3", "大鼠3", "25kg", "不是完整的数字"}));
}

}  // namespace

// The design's sections of a record as the printed record and the workbook show them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balance/figure_text.h"
#include "record_fixture.h"
#include "run_record/record_design_tables.h"
#include "run_record/record_tables.h"
#include "tests/support/designed_records.h"

namespace {

using Texts = std::vector<std::string>;

// Reduces a row to its texts, so a whole row can be compared with a literal and a missing or extra
// cell shows up too.
Texts TextsOf(const std::vector<run_record::RecordCell>& row) {
    Texts texts;
    for (const auto& cell : row) texts.push_back(cell.text);
    return texts;
}

TEST(RecordDesignTables, APlainRecordHasNone) {
    const auto record = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    EXPECT_TRUE(run_record::DesignTables(record).empty());
    // A plain header has 13 lines. The design's two lines come after them, which is why the next
    // test finds them at 13 and 14.
    EXPECT_EQ(run_record::RecordHeader(record).size(), 13u);
    EXPECT_EQ(run_record::RosterTable(record).heading, (Texts{"行号", "编号", "体重"}));
}

TEST(RecordDesignTables, TheDesignItsStrataMeasuresAndDifferences) {
    const auto record = testing_support::DesignedRecord(
        testing_support::Rats(), testing_support::RatDesign({core::SeedSource::kOperatingSystem, 0}),
        record_testing::kSha256);
    const auto header = run_record::RecordHeader(record);
    // An ASSERT, because the lines below index up to 14.
    ASSERT_EQ(header.size(), 15u);
    EXPECT_EQ(header[13].caption, "随机种子来源");
    EXPECT_EQ(header[13].value.text, "操作系统提供的种子");
    EXPECT_EQ(header[14].value.text, "否");

    const auto tables = run_record::DesignTables(record);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].title, "分组设计");
    ASSERT_EQ(tables[0].rows.size(), 3u);
    // The first cell matches the column's place in the roster with 编号 as 1 and 体重 as 2, so the
    // design's columns start at 3. A dash stands where a role has no tolerance or reading.
    EXPECT_EQ(TextsOf(tables[0].rows[0]), (Texts{"3", "性别", "分层", "—", "—"}));
    EXPECT_EQ(TextsOf(tables[0].rows[1]), (Texts{"4", "肿瘤体积", "均衡指标", "0.1", "实际数值（含小数）"}));
    EXPECT_EQ(TextsOf(tables[0].rows[2]), (Texts{"5", "笼位", "备注", "—", "—"}));

    EXPECT_EQ(tables[1].title, "各组各层只数");
    EXPECT_EQ(tables[1].heading, (Texts{"组别", "雌", "雄", "合计"}));
    ASSERT_EQ(tables[1].rows.size(), 4u);
    for (std::size_t g = 0; g < 4; ++g) {
        // Stratified dealing fixes these counts whatever the draw: five of each sex in each of the
        // four groups.
        EXPECT_EQ(TextsOf(tables[1].rows[g]), (Texts{std::to_string(g + 1), "5", "5", "10"}));
    }

    EXPECT_EQ(tables[2].title, "均衡指标“肿瘤体积”各组统计（误差范围10.00%，按实际数值（含小数）计）");
    ASSERT_EQ(tables[2].rows.size(), 4u);
    // The expected sums come from the record itself, because they depend on how the subjects were
    // dealt.
    const balance::BalanceFigures& volume = record.designFigures.measures.at(0).figures;
    for (std::size_t g = 0; g < 4; ++g) {
        const Texts row = TextsOf(tables[2].rows[g]);
        EXPECT_EQ(row.at(1), "10");
        EXPECT_EQ(row.at(2), balance::FixedText(volume.groups[g].tested.sum, 1));
        // Each row is judged against the next group. The fourth has none after it, so it shows a
        // dash instead of an answer.
        EXPECT_EQ(row.at(8), g < 3 ? "否" : "—");  // the run passed: no neighbour beyond the tolerance
    }

    EXPECT_EQ(tables[3].title, "任意两组之间");
    ASSERT_EQ(tables[3].rows.size(), 2u);
    EXPECT_EQ(tables[3].rows[0][0].text, "体重");
    EXPECT_EQ(tables[3].rows[1][0].text, "肿瘤体积");
    EXPECT_NE(tables[3].rows[1][1].text, "—");

    // The roster shows the design's columns as typed.
    const auto roster = run_record::RosterTable(record);
    EXPECT_EQ(roster.heading, (Texts{"行号", "编号", "体重", "性别", "肿瘤体积", "笼位"}));
    // The blanks around 雄 are kept here, although the strata table above counts the same subject
    // under 雄 without them.
    EXPECT_EQ(roster.rows.at(1).at(3).text, " 雄 ");
    EXPECT_EQ(roster.rows.at(1).at(5).text, "笼1");
}

}  // namespace

/*
 * Checks how a run record becomes label contents, with one label for each subject or one for each
 * cage. CagedRecord supplies the record, a LabelChoice picks the unit, the cage column and the
 * optional lines, and a GroupNaming says how groups are written. RecordLabels combines the three,
 * and Lines reduces a label to its texts for comparison.
 */
#include "labels/record_labels.h"

#include "run_record/record_text.h"

#include <gtest/gtest.h>

namespace {

using labels::LabelChoice;
using labels::LabelContent;

// Four subjects in two groups, in two cages: roster rows 1 .. 4.
run_record::RunRecord CagedRecord() {
    run_record::RunRecord record;
    record.dateTime = "2026-12-24 18:30:05 UTC+08:00";
    record.roster = {{"M1", "20"}, {"M2", "21.5"}, {"M3", "22"}, {"M4", "23"}};
    // Members carry their roster row, counted from 1, and stand out of roster order on purpose: M1
    // comes last here but must get the first label.
    record.groups = {{{{2, "M2", "21.5"}, {3, "M3", "22"}}}, {{{4, "M4", "23"}, {1, "M1", "20"}}}};
    core::Design design;
    // The blanks around 笼位 are part of the fixture: the labels are expected to show the caption
    // without them.
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {" 笼位 ", core::ColumnRole::kNote, "", core::WeightReading::kDecimal}};
    record.design = design;
    // One row of cells for each roster row, in the columns' order, so C2 houses M1 and M3, and C1
    // houses M2 and M4.
    record.designCells = {{"F", "C2"}, {"F", "C1"}, {"M", "C2"}, {"M", "C1"}};
    return record;
}

std::vector<std::string> Lines(const LabelContent& label) {
    std::vector<std::string> lines;
    for (const labels::LabelLine& line : label.lines) lines.push_back(line.text);
    return lines;
}

// The group number passed in counts from 1. Group 1 is written B and group 2 A, so a label that
// ignored the naming or counted from 0 would show the wrong letter.
labels::GroupNaming Codes() {
    return {"编码", [](std::size_t group) { return std::string(group == 1 ? "B" : "A"); }};
}

TEST(RecordLabels, ACageColumnIsFoundByItsCaption) {
    struct Case {
        std::vector<std::string> captions;
        std::optional<std::size_t> cage;
    };
    // The second case has two captions that name a cage, and the first of them wins. No match and
    // no columns both give nullopt.
    for (const Case& c : {Case{{"性别", "笼号"}, 1}, Case{{"Cage no.", "笼位"}, 0},
                          Case{{"性别", "备注"}, std::nullopt}, Case{{}, std::nullopt}}) {
        core::Design design;
        for (const std::string& caption : c.captions) {
            core::DesignColumn column;
            column.caption = caption;
            design.columns.push_back(column);
        }
        EXPECT_EQ(labels::GuessCageColumn(design), c.cage);
    }
}

TEST(RecordLabels, OneLabelASubjectInRosterOrderWithItsGroupWeightCageStudyAndDate) {
    LabelChoice choice;
    choice.cageColumn = 1;
    choice.study = "S-2026-01";
    const std::vector<LabelContent> labels = labels::RecordLabels(CagedRecord(), choice, Codes());
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(Lines(labels[0]), (std::vector<std::string>{"M1", "编码：A", "体重：20", "笼位：C2", "课题：S-2026-01",
                                                          "日期：2026-12-24"}));
    EXPECT_TRUE(labels[0].lines[0].emphasised);
    EXPECT_EQ(labels[0].qrText, "M1");
    EXPECT_EQ(Lines(labels[1])[1], "编码：B");
    EXPECT_EQ(labels[3].qrText, "M4");

    // Without a cage column, a study or QR codes: those lines and the code are left out.
    LabelChoice bare;
    bare.qrCodes = false;
    // An empty naming falls back to the plain caption and number, 组别：1组.
    const std::vector<LabelContent> plain = labels::RecordLabels(CagedRecord(), bare, {});
    EXPECT_EQ(Lines(plain[1]), (std::vector<std::string>{"M2", "组别：1组", "体重：21.5", "日期：2026-12-24"}));
    EXPECT_EQ(plain[1].qrText, "");
}

TEST(RecordLabels, OneLabelACageInTheOrderTheRosterFirstNamesIt) {
    LabelChoice choice;
    choice.unit = labels::LabelUnit::kCage;
    choice.cageColumn = 1;
    // C2 comes first because roster row 1 lives there, although C1 would sort before it.
    const std::vector<LabelContent> labels = labels::RecordLabels(CagedRecord(), choice, Codes());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(Lines(labels[0]), (std::vector<std::string>{"笼位 C2", "编码：A、B", "编号（体重）：M1（20）、M3（22）",
                                                          "日期：2026-12-24"}));
    EXPECT_EQ(labels[0].qrText, "C2");
    EXPECT_EQ(Lines(labels[1])[2], "编号（体重）：M2（21.5）、M4（23）");
}

TEST(RecordLabels, ControlCharactersInAnIdAreShownNotDropped) {
    run_record::RunRecord record = CagedRecord();
    // This member is roster row 2, hence label 1 below. The literal is split because a hex escape
    // takes in all hex digits that follow, so "\x012" would be a single escape.
    record.groups[0].members[0].id =
        "M\x01"
        "2";
    const std::vector<LabelContent> labels = labels::RecordLabels(record, LabelChoice{}, {});
    EXPECT_EQ(labels[1].lines[0].text, run_record::PrintableText("M\x01"
                                                                 "2"));
    EXPECT_NE(labels[1].lines[0].text, "M2");
    EXPECT_EQ(labels[1].qrText,
              "M\x01"
              "2");  // the code holds the ID as typed
}

}  // namespace

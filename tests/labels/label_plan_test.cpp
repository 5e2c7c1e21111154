/*
 * Checks how label contents become placed text and QR codes, from a single code through one label
 * to whole sheets. Subject builds the contents, PlanLabel or PlanSheets turns them into a plan,
 * and the tests read positions and text back from it. FixedMeasure stands in for a real font, so
 * widths and heights are plain arithmetic. Both planners report failure through a fault text,
 * which is empty on success.
 */
#include "labels/label_plan.h"

#include <gtest/gtest.h>

#include "fixed_measure.h"
#include "labels/qr_matrix.h"
#include "labels/sheet_plan.h"

namespace {

using labels::LabelContent;
using labels::LabelStyle;
using labels::Rect;

// Pieces are joined without a separator, so text wrapped over several lines still equals its
// source, and a lost or added character shows up.
std::string TextOf(const labels::LabelPlan& plan) {
    std::string text;
    for (const labels::PlacedLine& line : plan.lines) text += line.text;
    return text;
}

// Only the ID line is emphasised, and the same ID is the QR code's text.
LabelContent Subject(const std::string& id, const std::string& study) {
    return {{{id, true}, {"组别：A", false}, {"体重：20.5", false}, {"课题：" + study, false}}, id};
}

TEST(QrMatrix, AnIdBecomesTheSmallestCodeThatHoldsItAndTooMuchTextNone) {
    const auto small = labels::EncodeQr("A01");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size, 21);  // version 1
    // The matrix has one entry for each module, light ones included.
    EXPECT_EQ(small->dark.size(), 21u * 21u);
    EXPECT_TRUE(small->Dark(0, 0));  // the finder pattern's corner
    EXPECT_FALSE(labels::EncodeQr("").has_value());
    EXPECT_FALSE(labels::EncodeQr(std::string(2400, 'x')).has_value());
}

TEST(LabelPlan, TextIsShrunkTogetherUntilItFitsBesideTheCodeAndNothingIsLeftOut) {
    const FixedMeasure measure;
    const LabelStyle style;
    const Rect label{0, 0, 70, 36};
    struct Case {
        const char* what;
        std::string study;
        bool shrunk;
    };
    // At the smallest size, 5 points, 150 letters measure 150 × 5 × 0.2 = 150 mm against a label
    // 70 mm wide, so the long case has to wrap as well as shrink.
    for (const Case& c : {Case{"short", "S-1", false}, Case{"long", std::string(150, 'S'), true}}) {
        SCOPED_TRACE(c.what);
        const LabelContent content = Subject("M-007", c.study);
        const labels::PlannedLabel planned = labels::PlanLabel(content, label, style, measure);
        ASSERT_EQ(planned.fault, "");
        std::string all;
        for (const labels::LabelLine& line : content.lines) all += line.text;
        EXPECT_EQ(TextOf(planned.plan), all);
        const labels::PlacedLine& id = planned.plan.lines.front();
        EXPECT_TRUE(id.bold);
        // Shrinking scales both sizes together: the bold ID keeps its ratio to the plain last line
        // at whatever size is reached.
        EXPECT_NEAR(id.points, planned.plan.lines.back().points * style.emphasisRatio, 1e-9);
        EXPECT_EQ(planned.plan.lines.back().points < style.largestPoints, c.shrunk);
        ASSERT_TRUE(planned.plan.qr.has_value());
        // Everything inside the label's border, the text right of the code.
        const Rect& qr = planned.plan.qrArea;
        EXPECT_GE(qr.x, style.padding);
        EXPECT_LE(qr.y + qr.height, label.height - style.padding + 1e-9);
        // A line's x is its left edge and its y its top, so adding the measured width and height
        // gives the edges that must stay within the padding. The 1e-9 absorbs floating-point
        // rounding.
        for (const labels::PlacedLine& line : planned.plan.lines) {
            EXPECT_GE(line.x, qr.x + qr.width + style.qrGap - 1e-9);
            EXPECT_LE(line.x + measure.Width(line.text, line.points, line.bold), label.width - style.padding + 1e-9);
            EXPECT_LE(line.y + measure.LineHeight(line.points), label.height - style.padding + 1e-9);
        }
    }
}

TEST(LabelPlan, ContentsThatFitInNoSizeAreRefusedNamingTheLabel) {
    const FixedMeasure measure;
    const LabelStyle style;
    struct Case {
        const char* what;
        LabelContent content;
        labels::SheetLayout layout;
        const char* fault;
    };
    const labels::SheetLayout fortyPerPage = labels::CommonLayouts().at(1).layout;
    const Case cases[] = {
        {"text too long for the smallest type", Subject("M-1", std::string(2000, 'S')), fortyPerPage,
         "第2张标签（M-1）：标签上的文字缩到最小字号（5磅）也放不下"},
        {"a code too dense for its label",
         {{{"M-1", true}}, std::string(400, '7')},
         fortyPerPage,
         "第2张标签（M-1）：标签太小，放不下二维码"},
        {"a text no code holds",
         {{{"M-1", true}}, std::string(3000, '7')},
         fortyPerPage,
         "第2张标签（M-1）：二维码的内容有3000个字节"},
        {"a layout off the page", Subject("M-1", "S"), labels::SheetLayout{210, 297, 8, 3, 0, 0, 200, 0, 0, 0},
         "此版式放不下"},
    };
    // A label that fits goes first, so the fault must pick out the second, counting from 1. One
    // label that cannot be placed leaves no pages at all, not even for the label before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const labels::SheetPlan plan = labels::PlanSheets({Subject("M-0", "S"), c.content}, c.layout, style, measure);
        // With position 0, rfind can match only at the start, so this is a prefix test and the
        // fault may go on after it.
        EXPECT_EQ(plan.fault.rfind(c.fault, 0), 0u) << plan.fault;
        EXPECT_TRUE(plan.pages.empty());
    }
}

TEST(SheetPlan, LabelsFillEachSheetAlongItsRowsThenTheNext) {
    const FixedMeasure measure;
    const labels::SheetLayout layout = labels::CommonLayouts().at(0).layout;  // 24 a sheet
    std::vector<LabelContent> contents;
    // One more than a sheet holds, so that M-24, the 25th label, begins the second sheet.
    for (int i = 0; i < 25; ++i) contents.push_back(Subject("M-" + std::to_string(i), "S"));
    const labels::SheetPlan plan = labels::PlanSheets(contents, layout, LabelStyle{}, measure);
    ASSERT_EQ(plan.fault, "");
    ASSERT_EQ(plan.pages.size(), 2u);
    EXPECT_EQ(plan.pages[0].size(), 24u);
    EXPECT_EQ(plan.pages[1].size(), 1u);
    EXPECT_EQ(plan.pages[1][0].lines.front().text, "M-24");
    // With three labels to a row, index 4 is row 4 / 3 = 1 and column 4 % 3 = 1, counted from 0.
    // That puts x at 1 × 70 and y at the 4.5 mm top margin plus 1 × 36.
    EXPECT_NEAR(plan.pages[0][4].label.x, 70, 1e-9);  // row 2, column 2
    EXPECT_NEAR(plan.pages[0][4].label.y, 4.5 + 36, 1e-9);
}

}  // namespace

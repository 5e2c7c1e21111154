/*
 * Checks that page size, margins, gaps and counts give the right label rectangles, in millimetres,
 * and that a layout that cannot work is refused with a reason. An empty string from LayoutFault
 * means the layout is usable, so sizes and places are compared just for layouts expected to give
 * one. Expected values come from literal numbers or arithmetic done here.
 */
#include "labels/sheet_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using labels::SheetLayout;

TEST(SheetLayout, CommonSheetsCutTheirLabelsToTheSizesSoldAndFillThePageToItsMargins) {
    struct Case {
        std::size_t layout;
        int rows, columns;
        double width, height;
    };
    for (const Case& c : {Case{0, 8, 3, 70, 36}, Case{1, 10, 4, 48.5, 25.4}}) {
        const SheetLayout& layout = labels::CommonLayouts().at(c.layout).layout;
        SCOPED_TRACE(labels::CommonLayouts().at(c.layout).caption);
        EXPECT_EQ(labels::LayoutFault(layout), "");
        EXPECT_EQ(labels::LabelsPerPage(layout), c.rows * c.columns);
        EXPECT_NEAR(labels::LabelWidth(layout), c.width, 1e-9);
        EXPECT_NEAR(labels::LabelHeight(layout), c.height, 1e-9);
        // Labels count from 0, so the last of 8 rows by 3 is 23. It meets both margins only if the
        // sizes and gaps before it add up.
        const labels::Rect last = labels::LabelRect(layout, c.rows * c.columns - 1);
        EXPECT_NEAR(last.x + last.width, layout.pageWidth - layout.marginRight, 1e-9);
        EXPECT_NEAR(last.y + last.height, layout.pageHeight - layout.marginBottom, 1e-9);
        const labels::Rect second = labels::LabelRect(layout, 1);  // along the first row
        EXPECT_NEAR(second.x, layout.marginLeft + c.width + layout.columnGap, 1e-9);
        EXPECT_NEAR(second.y, layout.marginTop, 1e-9);
    }
}

TEST(SheetLayout, FreeLayoutsWithGapsPlaceEveryLabelAfterItsNeighbourAndItsGap) {
    SheetLayout layout{210, 297, 5, 2, 10, 12, 7, 9, 4, 3};
    ASSERT_EQ(labels::LayoutFault(layout), "");
    const double width = (210 - 7 - 9 - 4) / 2.0;
    const double height = (297 - 10 - 12 - 4 * 3) / 5.0;
    // Index 5 with two columns has 5 / 2 = 2 rows above it and one label to its left: x = 7 + 95 +
    // 4 = 106, y = 10 + 2 * 55.6 = 121.2. The margins and gaps all differ, so a swapped pair
    // shows.
    const labels::Rect r = labels::LabelRect(layout, 2 * 2 + 1);  // row 3, column 2
    EXPECT_NEAR(r.x, 7 + width + 4, 1e-9);
    EXPECT_NEAR(r.y, 10 + 2 * (height + 3), 1e-9);
    EXPECT_NEAR(r.width, width, 1e-9);
    EXPECT_NEAR(r.height, height, 1e-9);
}

TEST(SheetLayout, ALayoutThatDoesNotFitItsPageIsRefusedSayingWhy) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        SheetLayout layout;
        const char* fault;  // the start of the message
    };
    // Two cases leave room, but too little: 25 columns get 210 / 25 = 8.4 mm each, and 40 rows
    // with 39 gaps of 3 mm get 180 / 40 = 4.5 mm each.
    const Case cases[] = {
        {"no rows", {210, 297, 0, 3, 0, 0, 0, 0, 0, 0}, "行数须是1到50之间的整数"},
        {"51 columns", {210, 297, 8, 51, 0, 0, 0, 0, 0, 0}, "列数须是1到50之间的整数"},
        {"a negative margin", {210, 297, 8, 3, -1, 0, 0, 0, 0, 0}, "页边距和间距须是不小于0"},
        {"a margin not a number", {210, 297, 8, 3, 0, 0, nan, 0, 0, 0}, "页边距和间距须是不小于0"},
        {"margins wider than the page", {210, 297, 8, 3, 0, 0, 110, 110, 0, 0}, "此版式放不下：页宽210.0毫米"},
        {"labels too narrow", {210, 297, 8, 25, 0, 0, 0, 0, 0, 0}, "此版式放不下：页宽210.0毫米"},
        {"gaps eating the height", {210, 297, 40, 1, 0, 0, 0, 0, 0, 3}, "此版式放不下：页高297.0毫米"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Searching back from position 0 matches only at the start, so the message may go on; an
        // empty message gives npos and fails.
        EXPECT_EQ(labels::LayoutFault(c.layout).rfind(c.fault, 0), 0u) << labels::LayoutFault(c.layout);
    }
}

}  // namespace

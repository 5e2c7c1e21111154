/*
 * Turns a sheet's page, margins, gaps and counts into millimetre rectangles, one a label.
 * LayoutFault is the gate: the size functions divide by the counts without checking them, so a
 * layout has to pass it first. LabelRect then builds on both sizes. The only thing kept between
 * calls is the constant table of ready-cut sheets.
 */
#include "labels/sheet_layout.h"

#include <cmath>
#include <cstdio>

namespace labels {

namespace {

// Refuses NaN and infinity along with negative lengths; the comparison alone would let infinity
// through.
bool IsLength(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace

std::string Millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

const std::vector<NamedLayout>& CommonLayouts() {
    // The captions' sizes follow from the numbers: (297 - 4.5 - 4.5) / 8 = 36 high, and (210 - 8 -
    // 8) / 4 = 48.5 wide.
    static const std::vector<NamedLayout> layouts = {
        {"A4 3×8（70×36毫米）", SheetLayout{210, 297, 8, 3, 4.5, 4.5, 0, 0, 0, 0}},
        {"A4 4×10（48.5×25.4毫米）", SheetLayout{210, 297, 10, 4, 21.5, 21.5, 8, 8, 0, 0}},
    };
    return layouts;
}

double LabelWidth(const SheetLayout& layout) {
    return (layout.pageWidth - layout.marginLeft - layout.marginRight - (layout.columns - 1) * layout.columnGap) /
           layout.columns;
}

double LabelHeight(const SheetLayout& layout) {
    return (layout.pageHeight - layout.marginTop - layout.marginBottom - (layout.rows - 1) * layout.rowGap) /
           layout.rows;
}

int LabelsPerPage(const SheetLayout& layout) { return layout.rows * layout.columns; }

std::string LayoutFault(const SheetLayout& layout) {
    // The counts are checked first because LabelWidth and LabelHeight divide by them.
    if (layout.rows < 1 || layout.rows > kMaxRowsOrColumns)
        return "行数须是1到" + std::to_string(kMaxRowsOrColumns) + "之间的整数!";
    if (layout.columns < 1 || layout.columns > kMaxRowsOrColumns)
        return "列数须是1到" + std::to_string(kMaxRowsOrColumns) + "之间的整数!";
    for (const double length : {layout.marginTop, layout.marginBottom, layout.marginLeft, layout.marginRight,
                                layout.columnGap, layout.rowGap}) {
        if (!IsLength(length)) return "页边距和间距须是不小于0的毫米数!";
    }
    if (!(layout.pageWidth > 0 && layout.pageHeight > 0)) return "页面尺寸无效!";
    const double width = LabelWidth(layout);
    // The negated >= refuses a NaN width too. Margins wider than the page give a negative width,
    // which the message shows as 0.0.
    if (!(width >= kMinLabelWidth)) {
        return "此版式放不下：页宽" + Millimetres(layout.pageWidth) + "毫米减去左右页边距和列间距后，每列标签只剩" +
               Millimetres(std::fmax(width, 0)) + "毫米宽，至少须" + Millimetres(kMinLabelWidth) +
               "毫米。请减少列数、页边距或间距!";
    }
    const double height = LabelHeight(layout);
    if (!(height >= kMinLabelHeight)) {
        return "此版式放不下：页高" + Millimetres(layout.pageHeight) + "毫米减去上下页边距和行间距后，每行标签只剩" +
               Millimetres(std::fmax(height, 0)) + "毫米高，至少须" + Millimetres(kMinLabelHeight) +
               "毫米。请减少行数、页边距或间距!";
    }
    return {};
}

// With 3 columns, index 4 is row 1, column 1: on the 3×8 sheet it starts at x = 70, y = 4.5 + 36 =
// 40.5.
Rect LabelRect(const SheetLayout& layout, int index) {
    const int row = index / layout.columns;
    const int column = index % layout.columns;
    const double width = LabelWidth(layout);
    const double height = LabelHeight(layout);
    return {layout.marginLeft + column * (width + layout.columnGap), layout.marginTop + row * (height + layout.rowGap),
            width, height};
}

}  // namespace labels

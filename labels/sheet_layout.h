#pragma once

#include <string>
#include <vector>

namespace labels {

// A rectangle on the page, in millimetres from the page's top left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A sheet of labels in rows and columns: the page, its margins and the gaps
// between neighbouring labels, in millimetres. The labels share what is left
// equally.
struct SheetLayout {
    double pageWidth = 210;  // A4 portrait
    double pageHeight = 297;
    int rows = 8;
    int columns = 3;
    double marginTop = 0;
    double marginBottom = 0;
    double marginLeft = 0;
    double marginRight = 0;
    double columnGap = 0;  // between two labels side by side
    double rowGap = 0;     // between two labels one above the other
};

// A layout sold as ready-cut A4 sheets, under the caption the window shows.
struct NamedLayout {
    std::string caption;
    SheetLayout layout;
};

// The common A4 sheets: 3 × 8 (70 × 36 mm) and 4 × 10 (48.5 × 25.4 mm).
const std::vector<NamedLayout>& CommonLayouts();

inline constexpr int kMaxRowsOrColumns = 50;
// The smallest label the sheet may cut, in millimetres: below it not even an
// ID in the smallest type fits.
inline constexpr double kMinLabelWidth = 10;
inline constexpr double kMinLabelHeight = 5;

// Why the labels of `layout` do not fit on its page (a sentence for the
// user), or empty when they do.
std::string LayoutFault(const SheetLayout& layout);

// A length as the messages about sizes give it: in millimetres, to one decimal ("70.0").
std::string Millimetres(double value);

// Each label's size; only for a layout without fault.
double LabelWidth(const SheetLayout& layout);
double LabelHeight(const SheetLayout& layout);
int LabelsPerPage(const SheetLayout& layout);

// The `index`th label of a page (0 at the top left, along each row first).
Rect LabelRect(const SheetLayout& layout, int index);

}  // namespace labels

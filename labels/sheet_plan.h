#pragma once

#include <string>
#include <vector>

#include "labels/label_plan.h"
#include "labels/sheet_layout.h"

namespace labels {

// Every label laid out on its page.
struct SheetPlan {
    std::vector<std::vector<LabelPlan>> pages;
    std::string fault;  // why the labels cannot be made; then no pages
};

// Lays `labels` out on as many sheets of `layout` as they need, each sheet
// filled along its rows from the top left. Refused with the reason when the
// layout does not fit its page or any label's contents do not fit their
// label (named by its number and first line).
SheetPlan PlanSheets(const std::vector<LabelContent>& labels, const SheetLayout& layout, const LabelStyle& style,
                     const TextMeasure& measure);

}  // namespace labels

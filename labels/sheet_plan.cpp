/*
 * Deals the labels out to pages in order and gives back either complete pages or a fault, not
 * both: the layout is judged first, then each label is planned in its rectangle, and the first
 * refusal drops the pages made so far.
 */
#include "labels/sheet_plan.h"

namespace labels {

SheetPlan PlanSheets(const std::vector<LabelContent>& labels, const SheetLayout& layout, const LabelStyle& style,
                     const TextMeasure& measure) {
    SheetPlan sheets;
    if (std::string fault = LayoutFault(layout); !fault.empty()) {
        sheets.fault = std::move(fault);
        return sheets;
    }
    if (labels.empty()) {
        sheets.fault = "没有要印的标签：请先分组!";
        return sheets;
    }
    // At least 1 once LayoutFault has passed, so the modulo below has a valid divisor.
    const int perPage = LabelsPerPage(layout);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int onPage = static_cast<int>(i % static_cast<std::size_t>(perPage));
        PlannedLabel planned = PlanLabel(labels[i], LabelRect(layout, onPage), style, measure);
        if (!planned.fault.empty()) {
            std::string name = labels[i].lines.empty() ? std::string() : labels[i].lines.front().text;
            if (name.size() > 60) {  // a long ID is named by its start, cut before a character
                // Steps back over UTF-8 continuation bytes: after one Latin letter, three-byte
                // characters start at 1, 4, ... 58, so byte 60 lies inside one and the cut falls
                // at 58.
                std::size_t end = 60;
                while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
                name = name.substr(0, end) + "…";
            }
            sheets.pages.clear();
            sheets.fault = "第" + std::to_string(i + 1) + "张标签（" + name + "）：" + planned.fault;
            return sheets;
        }
        if (onPage == 0) sheets.pages.emplace_back();
        sheets.pages.back().push_back(std::move(planned.plan));
    }
    return sheets;
}

}  // namespace labels

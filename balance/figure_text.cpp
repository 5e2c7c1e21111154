#include "balance/figure_text.h"

#include <cmath>
#include <cstdio>

namespace balance {

namespace {

std::string SpecialText(core::Extended value) {
    if (std::isnan(value)) return "非数";
    return value > 0 ? "∞" : "-∞";
}

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals); }

}  // namespace

std::string NumberedGroupName(std::int32_t group) { return "第" + std::to_string(group) + "组"; }

std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) return SpecialText(value);
    char text[400];  // the largest double has 309 integer digits
    std::snprintf(text, sizeof text, "%.*f", ClampDecimals(decimals), value);
    return text;
}

std::string PercentText(core::Extended fraction, int decimals) {
    const core::Extended percent = fraction * 100;
    if (!std::isfinite(percent)) return SpecialText(percent);
    if (std::fabs(percent) > 1e300L) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*Le%%", ClampDecimals(decimals), percent);
        return text;
    }
    char text[400];
    std::snprintf(text, sizeof text, "%.*Lf%%", ClampDecimals(decimals), percent);
    return text;
}

std::string DeviationText(DeviationKind kind, core::Extended deviation, int decimals) {
    switch (kind) {
        case DeviationKind::kDivisionByZero: return "除数为0";
        case DeviationKind::kUndefined: return "0/0 无定义";
        case DeviationKind::kValue: break;
    }
    return PercentText(deviation, decimals);
}

std::string LargestDifferenceSentence(const BalanceFigures& figures, const GroupNamer& name) {
    const LargestDifference& largest = figures.largest;
    if (!largest.present) return {};
    if (largest.kind != DeviationKind::kValue) {
        // "Group q's weight sum is 0: the difference between groups cannot be computed."
        return name(largest.smallerGroup) + "的体重和为0，组间相差无法计算。";
    }
    const std::string pair = name(largest.largerGroup) + "与" + name(largest.smallerGroup);
    const std::string difference = PercentText(largest.deviation, 2);
    const std::string tolerance = PercentText(figures.tolerance, 2);
    if (!largest.exceedsTolerance) {
        // "The largest difference between two groups is X (groups p and q), within the tolerance Y."
        return "任意两组最大相差" + difference + "（" + pair + "），在误差范围" + tolerance + "以内。";
    }
    if (largest.exceedsAlthoughPassed && figures.rule == core::BalanceRule::kNeighbouringGroups) {
        // "Groups p and q differ by X, beyond the tolerance Y, although the test of neighbouring groups passed."
        return pair + "相差" + difference + "，超过误差范围" + tolerance + "，但只比较相邻组的检验通过了。";
    }
    // "Groups p and q differ by X, beyond the tolerance Y."
    return pair + "相差" + difference + "，超过误差范围" + tolerance + "。";
}

}  // namespace balance

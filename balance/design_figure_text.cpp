#include "balance/design_figure_text.h"

#include <limits>
#include <vector>

#include "balance/figure_text.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace balance {

std::string StandardisedText(const StandardisedDifference& difference) {
    if (!difference.present) return "—";
    if (difference.kind == StandardisedKind::kInfinite) return "∞";
    return FixedText(difference.value, 2);
}

std::string StandardisedSentence(const std::string& what, const StandardisedDifference& difference,
                                 const GroupNamer& name) {
    if (!difference.present) {
        // "X: the largest standardised mean difference cannot be computed (a group has fewer than two)."
        return what + "的最大标准化均数差无法计算（有的组不足两只）。";
    }
    // "X: the largest standardised mean difference between any two groups is d (groups p and q)."
    return what + "任意两组最大标准化均数差为" + StandardisedText(difference) + "（" + name(difference.largerGroup) +
           "与" + name(difference.smallerGroup) + "）。";
}

std::string ClosestAttemptSentence(core::Extended largestDeviation, double tolerance) {
    // "The attempt closest to passing differed by at most X; the tolerance is Y."
    return "最接近通过的一次尝试最大相差" + PercentText(largestDeviation, 2) + "，误差范围为" +
           PercentText(tolerance, 2) + "。";
}

std::string ClosestAttemptText(const core::ClosestAttempt& closest, const core::Design& design, double tolerance) {
    std::vector<std::string> names = {"体重"};  // the weight
    std::vector<double> tolerances = {tolerance};
    for (const core::DesignColumn& column : design.columns) {
        if (column.role != core::ColumnRole::kMeasure) continue;
        names.push_back(column.caption);
        try {
            tolerances.push_back(core::ParseReal(column.toleranceText).value);
        } catch (const core::RunError&) {  // a run with this design read it; kept total all the same
            tolerances.push_back(std::numeric_limits<double>::infinity());
        }
    }
    // "attempt N came closest to passing: X differed by at most D (tolerance T), …"
    std::string text = "第" + std::to_string(closest.attempt) + "次尝试最接近通过：";
    for (std::size_t i = 0; i < closest.largestDeviation.size() && i < names.size(); ++i) {
        if (i > 0) text += "，";
        text += names[i] + "最大相差" + PercentText(closest.largestDeviation[i], 2) + "（误差范围" +
                PercentText(tolerances[i], 2) + "）";
    }
    return text + "。";
}

std::string StratumName(const StratumCounts& stratum) {
    std::string name;
    for (std::size_t i = 0; i < stratum.stratum.size(); ++i) {
        if (i > 0) name += "/";
        name += stratum.stratum[i];
    }
    return name;
}

}  // namespace balance

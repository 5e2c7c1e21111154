#include "balance/design_figure_text.h"

#include "balance/figure_text.h"

namespace balance {

std::string StandardisedText(const StandardisedDifference& difference) {
    if (!difference.present) return "—";
    if (difference.kind == StandardisedKind::kInfinite) return "∞";
    return FixedText(difference.value, 2);
}

std::string StandardisedSentence(const std::string& what, const StandardisedDifference& difference) {
    if (!difference.present) {
        // "X: the largest standardised mean difference cannot be computed (a group has fewer than two)."
        return what + "的最大标准化均数差无法计算（有的组不足两只）。";
    }
    // "X: the largest standardised mean difference between any two groups is d (groups p and q)."
    return what + "任意两组最大标准化均数差为" + StandardisedText(difference) + "（第" +
           std::to_string(difference.largerGroup) + "组与第" + std::to_string(difference.smallerGroup) + "组）。";
}

std::string ClosestAttemptSentence(core::Extended largestDeviation, double tolerance) {
    // "The attempt closest to passing differed by at most X; the tolerance is Y."
    return "最接近通过的一次尝试最大相差" + PercentText(largestDeviation, 2) + "，误差范围为" +
           PercentText(tolerance, 2) + "。";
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

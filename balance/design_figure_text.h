#pragma once

// Texts of a designed run's figures, shared by the window and the record.

#include <string>

#include "balance/design_figures.h"
#include "core/extended.h"

namespace balance {

// "0.42" (two decimals), "∞" for kInfinite, "—" when not present.
std::string StandardisedText(const StandardisedDifference& difference);

// One sentence on the largest standardised mean difference of a measure (or
// the weight, `what` naming it), e.g. "肿瘤体积任意两组最大标准化均数差为0.42（第1组与第3组）。";
// "…无法计算（有的组不足两只）。" when not present.
std::string StandardisedSentence(const std::string& what, const StandardisedDifference& difference);

// After a run that gave up at the limit: the attempt that came closest to
// passing, its largest deviation against the tolerance, e.g.
// "最接近通过的一次尝试最大相差7.25%，误差范围为5.00%。"
std::string ClosestAttemptSentence(core::Extended largestDeviation, double tolerance);

// A stratum's name: its texts joined by "/" ("雌/A笼").
std::string StratumName(const StratumCounts& stratum);

}  // namespace balance

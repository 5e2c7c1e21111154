#pragma once

// Texts of a designed run's figures, shared by the window and the record.

#include <string>

#include "balance/design_figures.h"
#include "balance/figure_text.h"
#include "core/design.h"
#include "core/extended.h"
#include "core/run_outcome.h"

namespace balance {

// "0.42" (two decimals), "∞" for kInfinite, "—" when not present.
std::string StandardisedText(const StandardisedDifference& difference);

// One sentence on the largest standardised mean difference of a measure (or
// the weight, `what` naming it), e.g. "肿瘤体积任意两组最大标准化均数差为0.42（第1组与第3组）。";
// "…无法计算（有的组不足两只）。" when not present.
// `name` names the groups (see GroupNamer).
std::string StandardisedSentence(const std::string& what, const StandardisedDifference& difference,
                                 const GroupNamer& name = NumberedGroupName);

// After a run that gave up at the limit: the attempt that came closest to
// passing, its largest deviation against the tolerance, e.g.
// "最接近通过的一次尝试最大相差7.25%，误差范围为5.00%。"
std::string ClosestAttemptSentence(core::Extended largestDeviation, double tolerance);

// After a designed run that gave up at the limit: one line a quantity the
// attempts were tested on (the weight, then each measure in column order),
// its largest deviation in the closest attempt against its tolerance, e.g.
// "第812次尝试最接近通过：体重最大相差4.10%（误差范围5.00%），肿瘤体积最大相差12.93%（误差范围10.00%）。"
// `tolerance` is the weight's; the measures' are read from the design.
std::string ClosestAttemptText(const core::ClosestAttempt& closest, const core::Design& design, double tolerance);

// A stratum's name: its texts joined by "/" ("雌/A笼").
std::string StratumName(const StratumCounts& stratum);

}  // namespace balance

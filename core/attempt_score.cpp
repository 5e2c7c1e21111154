#include "core/attempt_score.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/balance_test.h"

namespace core {

namespace {

double SumAt(std::span<const double> sums, std::int64_t group) {
    return group < static_cast<std::int64_t>(sums.size()) ? sums[static_cast<std::size_t>(group)] : 0.0;
}

// Every pair one by one: only for sums that are not all finite, which a run
// never adds up (a decimal sum beyond the range raises as it is added).
Extended LargestByDefinition(std::span<const double> sums, std::int64_t groupCount) {
    Extended largest = 0;
    for (std::int64_t p = 0; p < groupCount; ++p) {
        for (std::int64_t q = 0; q < groupCount; ++q) {
            if (q != p) largest = std::max(largest, PairDeviation(SumAt(sums, p), SumAt(sums, q)));
        }
    }
    return largest;
}

}  // namespace

Extended LargestPairDeviation(std::span<const double> sums, std::int64_t groupCount) {
    if (groupCount < 2) return 0;
    const std::int64_t present = std::min(static_cast<std::int64_t>(sums.size()), groupCount);
    // The usual attempt: every sum positive. Quotients rounded correctly are
    // monotone in each operand, so the widest pairs are largest / smallest and
    // smallest / largest (FindWidestPair's reasoning, in one pass).
    if (present == groupCount) {
        double smallest = sums[0];
        double largest = sums[0];
        bool allPositiveFinite = true;
        for (std::int64_t g = 0; g < present; ++g) {
            const double s = sums[static_cast<std::size_t>(g)];
            allPositiveFinite &= s > 0 && s <= std::numeric_limits<double>::max();
            smallest = std::min(smallest, s);
            largest = std::max(largest, s);
        }
        if (allPositiveFinite) return std::max(PairDeviation(largest, smallest), PairDeviation(smallest, largest));
    }
    // Row p = 0 meets the first zero divisor S[z], z >= 1; when only S[0] is 0
    // that row passes and the pair (1, 0) is the first to raise.
    std::int64_t firstZeroAfterOne = -1;
    bool zeroFirst = SumAt(sums, 0) == 0.0;
    bool allFinite = true;
    for (std::int64_t g = 0; g < groupCount; ++g) {
        const double s = SumAt(sums, g);
        if (!std::isfinite(s)) allFinite = false;
        if (g >= 1 && s == 0.0) {
            firstZeroAfterOne = g;
            break;
        }
    }  // groups past the stored sums hold 0, so the loop ends at max(present, 1) at the latest
    if (firstZeroAfterOne >= 0) PairDeviation(SumAt(sums, 0), 0.0);  // raises
    if (zeroFirst) PairDeviation(SumAt(sums, 1), 0.0);               // (1, 0): raises
    if (!allFinite) return LargestByDefinition(sums, groupCount);
    return FindWidestPair(sums.first(static_cast<std::size_t>(groupCount))).deviation;
}

Extended ToleranceRatio(Extended deviation, double tolerance) {
    if (std::isnan(tolerance)) return 0;
    if (tolerance > 0) return deviation / static_cast<Extended>(tolerance);
    if (tolerance == 0 && deviation == 0) return 0;
    return std::numeric_limits<Extended>::infinity();
}

Extended MeasureScore(std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    if (groupCount < 2) return 0;
    return ToleranceRatio(LargestPairDeviation(sums, groupCount), tolerance);
}

}  // namespace core

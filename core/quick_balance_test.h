#pragma once

// The balance test of neighbouring group sums, decided without a division
// wherever the answer is certain (used by core/stratified_dealer.h).

#include <cmath>
#include <cstdint>
#include <span>

#include "core/balance_test.h"
#include "core/extended.h"
#include "core/run_error.h"

namespace core {

// Exactly PassesBalanceTest (the same answer, the same error at the same
// pair), cheaper: most pairs are decided by multiplications.
//
// The test computes dev' = |1 - q'| in extended precision, q' the rounded
// quotient x / y, and fails when dev' > t. With r = x / y exactly,
// |q' - r| <= 2^-64 |r| and the subtraction adds at most 2^-64 |1 - q'|, so
// |dev' - |1 - r|| <= 2^-63 + 2^-62 |1 - r|. And |1 - r| = |y - x| / |y|.
// With a = |y - x| and b = t |y| computed as doubles (each within 2^-53 of
// its value) the pair surely fails when a > b (1 + 2^-30) + |y| 2^-50 and
// surely passes when a < b (1 - 2^-30) - |y| 2^-50: the margins exceed both
// errors together for t within 2^-30 .. 2^30 and sums within 2^-900 .. 2^900
// in magnitude, where nothing overflows or loses precision. Any other pair,
// and any pair this close to the tolerance, is divided as the test divides.
inline bool PassesBalanceTestQuickly(std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    const bool toleranceSuits = tolerance >= 0x1p-30 && tolerance <= 0x1p30;
    const std::int64_t stored = static_cast<std::int64_t>(sums.size());
    for (std::int64_t p = 0; p + 1 < groupCount; ++p) {
        const double dividend = p < stored ? sums[static_cast<std::size_t>(p)] : 0.0;
        const double divisor = p + 1 < stored ? sums[static_cast<std::size_t>(p + 1)] : 0.0;
        if (divisor == 0.0) throw RunError(dividend != 0.0 ? kFloatDivideByZero : kInvalidFloatOperation);
        const double x = std::fabs(dividend), y = std::fabs(divisor);
        if (toleranceSuits && x >= 0x1p-900 && x <= 0x1p900 && y >= 0x1p-900 && y <= 0x1p900) {
            const double a = std::fabs(divisor - dividend);
            const double b = tolerance * y;
            const double slack = y * 0x1p-50;
            if (a > b * (1 + 0x1p-30) + slack) return false;
            if (a < b * (1 - 0x1p-30) - slack) continue;
        }
        const Extended quotient = static_cast<Extended>(dividend) / static_cast<Extended>(divisor);
        if (std::fabs(1.0L - quotient) > static_cast<Extended>(tolerance)) return false;
    }
    return true;
}

// PassesTest with the neighbouring groups' test decided quickly.
inline bool PassesTestQuickly(BalanceRule rule, std::span<const double> sums, std::int64_t groupCount,
                              double tolerance) {
    return rule == BalanceRule::kEveryPair ? PassesEveryPairTest(sums, groupCount, tolerance)
                                           : PassesBalanceTestQuickly(sums, groupCount, tolerance);
}

}  // namespace core

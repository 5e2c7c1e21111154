#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "core/extended.h"
#include "core/run_error.h"

namespace core {

// Adds an integer weight to a group sum: the addition is done in extended
// precision and the result stored back as a double.
inline double AddWeight(double sum, std::int32_t weight) {
    return static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(weight));
}

// Compares neighbouring group sums: the attempt fails at the first p with
// |1 - S[p] / S[p+1]| > tolerance, quotient and deviation in extended precision.
// `sums` holds the first groups; the remaining groups up to groupCount received
// no subject and count as 0. A zero divisor raises the floating-point error the
// division would: division by zero, or an invalid operation for 0 / 0.
inline bool PassesBalanceTest(std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    const Extended limit = tolerance;
    const std::int64_t stored = static_cast<std::int64_t>(sums.size());
    for (std::int64_t p = 0; p + 1 < groupCount; ++p) {
        const double dividend = p < stored ? sums[static_cast<std::size_t>(p)] : 0.0;
        const double divisor = p + 1 < stored ? sums[static_cast<std::size_t>(p + 1)] : 0.0;
        if (divisor == 0.0) throw RunError(dividend != 0.0 ? kFloatDivideByZero : kInvalidFloatOperation);
        const Extended quotient = static_cast<Extended>(dividend) / static_cast<Extended>(divisor);
        const Extended deviation = std::fabs(1.0L - quotient);
        if (deviation > limit) return false;
    }
    return true;
}

}  // namespace core

#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "core/extended.h"
#include "core/run_error.h"
#include "core/run_outcome.h"

namespace core {

// Adds an integer weight to a group sum: the addition is done in extended
// precision and the result stored back as a double.
inline double AddWeight(double sum, std::int32_t weight) {
    return static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(weight));
}

// Adds a weight's decimal reading to a group sum in the same way: extended
// addition, stored back as a double. Both operands are finite (the run refuses
// weights that are not); a sum beyond the double range raises the overflow
// the store would.
inline double AddDecimalWeight(double sum, double weight) {
    const double stored = static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(weight));
    if (std::isinf(stored)) throw RunError(kFloatOverflow);
    return stored;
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

// The deviation the balance test computes for one ordered pair of sums:
// |1 - dividend / divisor|, quotient and difference in extended precision. A
// zero divisor raises the error the division would: division by zero, or an
// invalid operation for 0 / 0.
inline Extended PairDeviation(double dividend, double divisor) {
    if (divisor == 0.0) throw RunError(dividend != 0.0 ? kFloatDivideByZero : kInvalidFloatOperation);
    const Extended quotient = static_cast<Extended>(dividend) / static_cast<Extended>(divisor);
    return std::fabs(1.0L - quotient);
}

// The stricter test by its definition: for p = 0, 1, …, G-1 and, within each
// p, for q = 0, 1, …, G-1 with q != p, the attempt fails at the first pair with
// PairDeviation(S[p], S[q]) > tolerance, and the first pair whose divisor S[q]
// is 0 raises that pair's error; it passes when no pair fails. Groups from
// sums.size() up to groupCount count as 0, as in PassesBalanceTest. G*(G-1)
// divisions: the yardstick for PassesEveryPairTest, not for runs.
bool PassesEveryPairTestByDefinition(std::span<const double> sums, std::int64_t groupCount, double tolerance);

// Exactly PassesEveryPairTestByDefinition (same result, same error for the same
// first pair), in O(G) divisions:
// - with a zero sum, the first pair with a zero divisor lies in row p = 0, or
//   is (1, 0) when only S[0] is 0; the pairs before it are checked in order,
//   then its error is raised;
// - with finite non-zero sums, a correctly rounded division is monotone in
//   each operand and so is |1 - q| on each side of 1, so the largest deviation
//   of all pairs is found among the extremes of |S| within and across signs
//   (FindWidestPair), and the attempt passes exactly when that one does;
// - with a sum that is not finite (never the case in a run) it falls back to
//   the definition.
bool PassesEveryPairTest(std::span<const double> sums, std::int64_t groupCount, double tolerance);

// The test the rule names: PassesBalanceTest or PassesEveryPairTest.
inline bool PassesTest(BalanceRule rule, std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    return rule == BalanceRule::kEveryPair ? PassesEveryPairTest(sums, groupCount, tolerance)
                                           : PassesBalanceTest(sums, groupCount, tolerance);
}

// An ordered pair of groups (0-based) and its deviation.
struct GroupPairDeviation {
    std::int64_t dividendGroup = 0;
    std::int64_t divisorGroup = 0;
    Extended deviation = 0;
};

// A pair with the largest PairDeviation among all ordered pairs (p, q), p != q,
// in O(G). Needs at least two sums, all finite and none 0 (throws
// std::invalid_argument otherwise). For positive sums its deviation is
// largest / smallest - 1 as computed in extended precision.
GroupPairDeviation FindWidestPair(std::span<const double> sums);

}  // namespace core

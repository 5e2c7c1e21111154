#include "core/balance_test.h"

#include <cmath>
#include <stdexcept>

namespace core {

namespace {

double SumAt(std::span<const double> sums, std::int64_t group) {
    return group < static_cast<std::int64_t>(sums.size()) ? sums[static_cast<std::size_t>(group)] : 0.0;
}

// Extremes of |S| within one sign, with distinct indices for the smallest and
// the largest whenever the sign has two sums or more.
struct SignExtremes {
    std::int64_t count = 0;
    std::int64_t largest = -1;
    std::int64_t smallest = -1;
};

SignExtremes ExtremesOf(std::span<const double> sums, bool positive) {
    SignExtremes e;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        if ((sums[i] > 0) != positive) continue;
        ++e.count;
        const auto at = static_cast<std::int64_t>(i);
        if (e.largest < 0 || std::fabs(sums[i]) > std::fabs(sums[static_cast<std::size_t>(e.largest)])) e.largest = at;
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const auto at = static_cast<std::int64_t>(i);
        if ((sums[i] > 0) != positive || (at == e.largest && e.count > 1)) continue;
        if (e.smallest < 0 || std::fabs(sums[i]) < std::fabs(sums[static_cast<std::size_t>(e.smallest)])) {
            e.smallest = at;
        }
    }
    return e;
}

}  // namespace

bool PassesEveryPairTestByDefinition(std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    const Extended limit = tolerance;
    for (std::int64_t p = 0; p < groupCount; ++p) {
        for (std::int64_t q = 0; q < groupCount; ++q) {
            if (q == p) continue;
            if (PairDeviation(SumAt(sums, p), SumAt(sums, q)) > limit) return false;
        }
    }
    return true;
}

GroupPairDeviation FindWidestPair(std::span<const double> sums) {
    if (sums.size() < 2) throw std::invalid_argument("FindWidestPair needs two sums or more");
    for (double s : sums) {
        if (s == 0.0 || !std::isfinite(s)) throw std::invalid_argument("FindWidestPair needs finite non-zero sums");
    }
    // Within one sign the quotient a / b is positive and grows with |a| and
    // falls with |b| (each rounding is monotone), and |1 - q| grows with q
    // above 1 and falls with q below 1: largest / smallest and smallest /
    // largest bound every pair. Across signs q is negative and |1 - q| = 1 + |q|
    // grows with |q|: largest of one sign over smallest of the other.
    const SignExtremes positive = ExtremesOf(sums, true);
    const SignExtremes negative = ExtremesOf(sums, false);
    GroupPairDeviation widest{-1, -1, 0};
    auto consider = [&](std::int64_t p, std::int64_t q) {
        const Extended d = PairDeviation(sums[static_cast<std::size_t>(p)], sums[static_cast<std::size_t>(q)]);
        if (widest.dividendGroup < 0 || d > widest.deviation) widest = {p, q, d};
    };
    for (const SignExtremes* e : {&positive, &negative}) {
        if (e->count < 2) continue;
        consider(e->largest, e->smallest);
        consider(e->smallest, e->largest);
    }
    if (positive.count > 0 && negative.count > 0) {
        consider(positive.largest, negative.smallest);
        consider(negative.largest, positive.smallest);
    }
    return widest;
}

bool PassesEveryPairTest(std::span<const double> sums, std::int64_t groupCount, double tolerance) {
    if (groupCount < 2) return true;
    const Extended limit = tolerance;
    const auto stored = static_cast<std::int64_t>(sums.size());
    const std::int64_t present = std::min(stored, groupCount);
    bool allFinite = true;
    std::int64_t firstZero = -1;          // lowest group with sum 0
    std::int64_t firstZeroAfterOne = -1;  // lowest group >= 1 with sum 0
    for (std::int64_t g = 0; g < present; ++g) {
        const double s = sums[static_cast<std::size_t>(g)];
        if (!std::isfinite(s)) allFinite = false;
        if (s == 0.0) {
            if (firstZero < 0) firstZero = g;
            if (g >= 1 && firstZeroAfterOne < 0) firstZeroAfterOne = g;
        }
    }
    if (present < groupCount) {  // groups past the stored sums hold 0
        if (firstZero < 0) firstZero = present;
        if (firstZeroAfterOne < 0) firstZeroAfterOne = std::max<std::int64_t>(present, 1);
    }
    if (!allFinite) return PassesEveryPairTestByDefinition(sums, groupCount, tolerance);
    if (firstZero >= 0) {
        // Row p = 0 reaches the divisor S[z] first; with only S[0] at 0 the whole
        // row passes through non-zero divisors and (1, 0) comes next.
        const std::int64_t lastDivisor = firstZeroAfterOne >= 0 ? firstZeroAfterOne : groupCount;
        for (std::int64_t q = 1; q < lastDivisor; ++q) {
            if (PairDeviation(SumAt(sums, 0), SumAt(sums, q)) > limit) return false;
        }
        if (firstZeroAfterOne >= 0) PairDeviation(SumAt(sums, 0), 0.0);  // raises
        PairDeviation(SumAt(sums, 1), 0.0);                              // (1, 0): raises
        return false;                                                    // not reached
    }
    return !(FindWidestPair(sums.first(static_cast<std::size_t>(groupCount))).deviation > limit);
}

}  // namespace core

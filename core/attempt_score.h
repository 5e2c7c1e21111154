#pragma once

#include <cstdint>
#include <span>

#include "core/extended.h"

namespace core {

// How far an attempt is from balance, measured by the every-pair test's own
// arithmetic, so that a score of 1 or less means the attempt passes that test.

// The largest PairDeviation(S[p], S[q]) over every ordered pair p != q of the
// groupCount groups (groups from sums.size() on hold 0), 0 with fewer than two
// groups. A zero divisor raises the error of the first pair, taken in the
// every-pair test's order (p, then q), whose divisor is 0: the search needs
// every pair, so no earlier pair can end the test first.
Extended LargestPairDeviation(std::span<const double> sums, std::int64_t groupCount);

// A measure's largest deviation against its tolerance: deviation / tolerance in
// extended precision. For a positive tolerance a correctly rounded quotient is
// above 1 exactly when deviation > tolerance (the next extended value above a
// double is more than 2^-64 times it above), so "score <= 1" is the test's
// "no deviation above the tolerance". A tolerance of 0 passes only a deviation
// of 0 (score 0, else +infinity), a negative one no deviation at all
// (+infinity), one that is not a number every deviation (0), as the test's
// comparison "deviation > tolerance" decides.
Extended ToleranceRatio(Extended deviation, double tolerance);

// One measure's score for an attempt: ToleranceRatio of LargestPairDeviation,
// and 0 with fewer than two groups (no pair can exceed anything).
Extended MeasureScore(std::span<const double> sums, std::int64_t groupCount, double tolerance);

}  // namespace core

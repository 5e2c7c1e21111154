// The stricter balance test: every ordered pair of group sums. The fast test
// must give exactly what the definition gives, error texts and their order included.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/run_error.h"

namespace {

using Sums = std::vector<double>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "pass", "fail" or the error's text.
std::string Verdict(bool (*test)(std::span<const double>, std::int64_t, double), const Sums& sums, std::int64_t groups,
                    double tolerance) {
    // Folding the three outcomes into one string lets a single comparison cover the error text
    // too, and so whether 0 / 0 or another number over 0 was reached first. Only core::RunError
    // becomes text; another exception type escapes and fails the calling test.
    try {
        return test(sums, groups, tolerance) ? "pass" : "fail";
    } catch (const core::RunError& e) {
        return e.what();
    }
}

std::string Fast(const Sums& s, std::int64_t g, double t) { return Verdict(core::PassesEveryPairTest, s, g, t); }
std::string Definition(const Sums& s, std::int64_t g, double t) {
    return Verdict(core::PassesEveryPairTestByDefinition, s, g, t);
}
std::string Neighbouring(const Sums& s, std::int64_t g, double t) { return Verdict(core::PassesBalanceTest, s, g, t); }

// One set of sums with two expected verdicts: neighbouring compares only S[g] with S[g + 1], while
// everyPair is expected of both the definition and the fast test.
struct PairCase {
    const char* name;
    Sums sums;
    std::int64_t groups;
    double tolerance;
    const char* neighbouring;
    const char* everyPair;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class EveryPairCases : public ::testing::TestWithParam<PairCase> {};

TEST_P(EveryPairCases, AgainstNeighbouringAndTheDefinition) {
    const PairCase& c = GetParam();
    EXPECT_EQ(Neighbouring(c.sums, c.groups, c.tolerance), c.neighbouring);
    // Pinning the definition to hand-written verdicts matters beyond this test: the generated
    // tests below take its answer as the expected one.
    EXPECT_EQ(Definition(c.sums, c.groups, c.tolerance), c.everyPair);
    EXPECT_EQ(Fast(c.sums, c.groups, c.tolerance), c.everyPair);
}

// A zero divisor gives one of two errors: 5 / 0 raises this text, 0 / 0 the one below.
const char* const kDivZero = "Floating point division by zero";
const char* const kInvalid = "Invalid floating point operation";

// A pair fails only when |1 - S[i] / S[j]| exceeds the tolerance, so equality passes, and so does
// a NaN tolerance, against which no comparison is true. In {100, -100, 50} the widest quotient is
// -100 / 50 = -2, deviation 3, just allowed by tolerance 3. Pairs are taken in order, and the
// first failure or zero divisor decides. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, EveryPairCases,
                         ::testing::Values(
                             // Groups 1 and 3 differ by 8.7 %: only the stricter test sees it.
                             PairCase{"HundredNinetySixNinetyTwo", {100, 96, 92}, 3, 0.05, "pass", "fail"},
                             PairCase{"WithinTolerance", {100, 98, 97}, 3, 0.05, "pass", "pass"},
                             // 95 / 100 and 100 / 95: the larger quotient decides.
                             PairCase{"BothDirectionsCount", {95, 100}, 2, 0.05, "pass", "fail"},
                             PairCase{"DeviationEqualToTolerancePasses", {2, 2, 1}, 3, 1, "pass", "pass"},
                             PairCase{"OneGroup", {7}, 1, -1, "pass", "pass"},
                             PairCase{"NegativeTolerance", {3, 3}, 2, -0.5, "fail", "fail"},
                             PairCase{"ZeroToleranceEqualSums", {4, 4, 4, 4}, 4, 0, "pass", "pass"},
                             PairCase{"NaNTolerancePassesEverything", {1, 1000}, 2, kNaN, "pass", "pass"},
                             PairCase{"NegativeSums", {-100, -96, -92}, 3, 0.05, "pass", "fail"},
                             PairCase{"MixedSignsFail", {100, -100}, 2, 1.5, "fail", "fail"},
                             PairCase{"MixedSignsWithinHugeTolerance", {100, -100, 50}, 3, 3, "pass", "pass"},
                             // Row 0 reaches the zero divisor S[2] after (0, 1) has passed.
                             PairCase{"ZeroDivisorInRowZero", {5, 5, 0}, 3, kInf, kDivZero, kDivZero},
                             // (0, 1) gives 0 / 5, deviation 1; then the neighbours reach 5 / 0, every pair 0 / 0.
                             PairCase{"ZeroOverZero", {0, 5, 0}, 3, 2, kDivZero, kInvalid},
                             // Only S[0] is 0: row 0 passes (deviation 1 each), then (1, 0) divides by 0;
                             // the neighbouring test never divides by S[0].
                             PairCase{"OnlyTheFirstSumIsZero", {0, 5, 5}, 3, kInf, "pass", kDivZero},
                             PairCase{"FailureBeforeTheZeroDivisor", {100, 50, 0}, 3, 0.05, "fail", "fail"},
                             PairCase{"FirstRowFailsBeforeTheZeroDivisor", {0, 5, 0}, 3, 0.05, "fail", "fail"},
                             PairCase{"GroupsPastTheStoredSumsAreZero", {5}, 2, 0.05, kDivZero, kDivZero},
                             PairCase{"NoStoredSums", {}, 3, 0.05, kInvalid, kInvalid}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Sums the runs can produce (integers, zeros, negatives, near-equal values)
// and tolerances on the boundary of their deviations: fast and definition
// must agree on every one.
TEST(EveryPairAgainstDefinition, GeneratedSumsAndBoundaryTolerances) {
    std::mt19937_64 gen(81u);
    auto below = [&](std::uint64_t n) { return gen() % n; };
    int compared = 0;
    for (int n = 0; n < 20000; ++n) {
        const auto groups = static_cast<std::int64_t>(1 + below(9));
        Sums sums;
        // One round in six on average stores between 0 and groups sums, because a group past the
        // stored ones counts as 0.
        const auto stored =
            below(6) == 0 ? below(static_cast<std::uint64_t>(groups) + 1) : static_cast<std::uint64_t>(groups);
        const double base = static_cast<double>(1 + below(1u << 20)) * (below(2) ? 1 : 1e9);
        for (std::uint64_t g = 0; g < stored; ++g) {
            double s = base + static_cast<double>(below(40)) - 20;
            // About a quarter of the sums leave the cluster round base, so zeros, mixed signs and
            // tiny divisors turn up in varied positions.
            switch (below(12)) {
                case 0: s = 0; break;
                case 1: s = -s; break;
                case 2: s = static_cast<double>(1 + below(5)); break;
                default: break;
            }
            sums.push_back(s);
        }
        std::vector<double> tolerances = {0, 0.05, 1, -1, kInf, -kInf, kNaN, 1e-9};
        // The deviation of a random pair, rounded to double, and its neighbours.
        if (sums.size() >= 2) {
            const double a = sums[below(sums.size())], b = sums[below(sums.size())];
            if (b != 0) {
                // Rounding to double can land on either side of the extended deviation; with the
                // doubles just below and above it, at least one tolerance fails this pair and one
                // passes it.
                const double d = static_cast<double>(core::PairDeviation(a, b));
                tolerances.insert(tolerances.end(), {d, std::nextafter(d, kInf), std::nextafter(d, -kInf)});
            }
        }
        for (double t : tolerances) {
            ASSERT_EQ(Fast(sums, groups, t), Definition(sums, groups, t))
                << "groups " << groups << ", " << sums.size() << " sums, first " << (sums.empty() ? 0 : sums[0])
                << ", tolerance " << t;
            ++compared;
        }
    }
    // The eight fixed tolerances alone give 20000 * 8 = 160000 comparisons, so missing this bound
    // means that the loops no longer run in full.
    EXPECT_GT(compared, 100000);
}

// Sums that differ in the last bits of the 64-bit quotient: the extremes must
// still bound every pair as the extended arithmetic rounds it.
TEST(EveryPairAgainstDefinition, SumsNearTheLimitsOfTheDouble) {
    std::mt19937_64 gen(3u);
    for (int n = 0; n < 5000; ++n) {
        Sums sums;
        const double base = std::ldexp(1.0, static_cast<int>(gen() % 100)) * 0x1.fffffffffffffp0;
        for (int g = 0; g < 5; ++g) {
            // With base just under 2^(k+1), the three factors give 2 - 2^-51, 2 and 2 + 2^-51,
            // each times 2^k. The last over the middle one is 1 + 2^-52, whose deviation equals
            // the first tolerance below and must pass.
            sums.push_back(std::nextafter(base, 0) * (1 + static_cast<double>(gen() % 3) * 0x1p-52));
        }
        for (double t : {0x1p-52, 0x1p-51, 0x1p-53, 3 * 0x1p-53, 0.0}) {
            ASSERT_EQ(Fast(sums, 5, t), Definition(sums, 5, t)) << n;
        }
    }
}

TEST(EveryPairAgainstDefinition, InfiniteSumsFallBackToTheDefinition) {
    // A NaN has no order and infinity over infinity no value, so a largest and a smallest sum
    // cannot stand for all pairs; the expected verdicts come from the definition.
    const Sums cases[] = {{kInf, kInf}, {kInf, kInf, 5}, {-kInf, 3}, {kNaN, 4}, {kInf, 0, 2}};
    for (const Sums& sums : cases) {
        for (double t : {0.05, kInf})
            EXPECT_EQ(Fast(sums, static_cast<std::int64_t>(sums.size()), t),
                      Definition(sums, static_cast<std::int64_t>(sums.size()), t));
    }
}

TEST(WidestPair, LargestOverSmallestForPositiveSums) {
    const Sums sums = {96, 100, 92, 99};
    const core::GroupPairDeviation widest = core::FindWidestPair(sums);
    // Group numbers count from 0. 100 / 92 deviates by about 0.087 and the reverse, 92 / 100, by
    // 0.08, so the larger sum is the dividend.
    EXPECT_EQ(widest.dividendGroup, 1);
    EXPECT_EQ(widest.divisorGroup, 2);
    EXPECT_EQ(widest.deviation, std::fabs(1.0L - 100.0L / 92.0L));
}

TEST(WidestPair, AcrossSignsTheLargestMagnitudeOverTheSmallestOfTheOtherSign) {
    const Sums sums = {10, -40, 3, -50};
    const core::GroupPairDeviation widest = core::FindWidestPair(sums);
    EXPECT_EQ(widest.dividendGroup, 3);  // -50 / 3
    EXPECT_EQ(widest.divisorGroup, 2);
    // With opposite signs the quotient is negative and its size adds to 1: about 17.67 here,
    // against 2.33 for the widest same-sign pair, 10 / 3.
    EXPECT_EQ(widest.deviation, 1.0L + 50.0L / 3.0L);
}

// Both refusals are std::invalid_argument, not a core::RunError, so callers have to rule out zero
// sums and single groups first.
TEST(WidestPair, RefusesZeroAndTooFewSums) {
    EXPECT_THROW(core::FindWidestPair(Sums{5}), std::invalid_argument);
    EXPECT_THROW(core::FindWidestPair(Sums{5, 0}), std::invalid_argument);
}

}  // namespace

// The neighbouring groups' test decided by multiplications where certain:
// the same answers and errors as the test that divides every pair.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/quick_balance_test.h"
#include "core/run_error.h"

namespace {

std::string Outcome(bool quick, const std::vector<double>& sums, std::int64_t groups, double tolerance) {
    try {
        return (quick ? core::PassesBalanceTestQuickly(sums, groups, tolerance)
                      : core::PassesBalanceTest(sums, groups, tolerance))
                   ? "pass"
                   : "fail";
    } catch (const core::RunError& error) {
        return error.what();
    }
}

TEST(QuickBalanceTest, SameAsDividingAtTheEdges) {
    const double next = std::nextafter(0.05, 1.0);
    struct Case {
        std::vector<double> sums;
        std::int64_t groups;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {{95, 100}, 2, 0.05},  // 1 - 0.95 is exactly the tolerance as compared
        {{95, 100}, 2, next},  // just above it
        {{95, 100}, 2, std::nextafter(0.05, 0.0)},
        {{105, 100}, 2, 0.05},
        {{100, 96, 92}, 3, 0.05},
        {{100, 96, 92}, 3, 0.04},
        {{100, 100}, 2, 0},  // a tolerance outside the quick range
        {{100, 101}, 2, -1},
        {{100, 0, 5}, 3, 0.5},  // a zero divisor
        {{0, 0}, 2, 0.5},
        {{100}, 3, 0.5},  // groups past the sums hold 0
        {{-10, 30}, 2, 5},
        {{1e-310, 1e-310}, 2, 0.05},  // subnormal sums: divided
        {{1e300, 9.5e299}, 2, 0.05},
        {{1e300, 9.5e299}, 2, 0.0500001},
        {{3, 7}, 2, 0x1p31},  // a tolerance beyond the quick range
        {{1, 1 + 0x1p-52}, 2, 0x1p-30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sums) + " tolerance " + std::to_string(c.tolerance));
        EXPECT_EQ(Outcome(true, c.sums, c.groups, c.tolerance), Outcome(false, c.sums, c.groups, c.tolerance));
    }
}

// Sums and tolerances drawn around the boundary, where the margins matter.
TEST(QuickBalanceTest, SameAsDividingNearTheTolerance) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int near = 0;
    for (int n = 0; n < 200000; ++n) {
        const double tolerance = std::ldexp(unit(random), static_cast<int>(random() % 44) - 32);
        const double y = std::ldexp(1 + unit(random), static_cast<int>(random() % 80) - 40);
        // x such that |1 - x / y| lies within a few ulps of the tolerance.
        const double side = random() % 2 ? 1.0 : -1.0;
        double x = y * (1 + side * tolerance);
        for (int k = static_cast<int>(random() % 9) - 4; k != 0; k += k > 0 ? -1 : 1)
            x = std::nextafter(x, k > 0 ? INFINITY : 0.0);
        const std::vector<double> sums{x, y};
        const std::string quick = Outcome(true, sums, 2, tolerance);
        ASSERT_EQ(quick, Outcome(false, sums, 2, tolerance)) << x << " / " << y << " against " << tolerance;
        near += quick == "fail";
    }
    EXPECT_GT(near, 1000);  // both answers met often
    EXPECT_LT(near, 199000);
}

}  // namespace

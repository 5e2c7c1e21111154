#include <gtest/gtest.h>

#include <limits>

#include "balance/figure_text.h"

namespace {

TEST(FigureText, NumbersAndTheirSpecialValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(balance::FixedText(203.333333, 2), "203.33");
    EXPECT_EQ(balance::FixedText(-0.5, 0), "-0");
    EXPECT_EQ(balance::FixedText(kInf, 2), "∞");
    EXPECT_EQ(balance::FixedText(-kInf, 2), "-∞");
    EXPECT_EQ(balance::FixedText(std::numeric_limits<double>::quiet_NaN(), 2), "非数");
    EXPECT_EQ(balance::FixedText(1e308, 0).size(), 309u);
    EXPECT_EQ(balance::PercentText(0.0338983L, 2), "3.39%");
    EXPECT_EQ(balance::PercentText(0.05, 2), "5.00%");
    EXPECT_EQ(balance::PercentText(1e4000L, 1), "1.0e+4002%");
    EXPECT_EQ(balance::DeviationText(balance::DeviationKind::kDivisionByZero, 0, 2), "除数为0");
    EXPECT_EQ(balance::DeviationText(balance::DeviationKind::kUndefined, 0, 2), "0/0 无定义");
    EXPECT_EQ(balance::DeviationText(balance::DeviationKind::kValue, 0.25L, 1), "25.0%");
}

}  // namespace

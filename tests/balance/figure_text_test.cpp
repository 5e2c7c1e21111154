#include <gtest/gtest.h>

#include <limits>

#include "balance/design_figure_text.h"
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

// The sentences name the groups as they are told to: by number, or by the
// codes of a blinded run (group 1 coded B, group 2 coded A) in their very
// making, so that the rest of a sentence, a measure's caption included, is
// never touched by the naming.
TEST(FigureText, SentencesNameTheGroupsAsTheyAreTold) {
    const balance::GroupNamer byCode = [](std::int32_t group) { return std::string(group == 1 ? "B组" : "A组"); };
    balance::BalanceFigures apart;
    apart.tolerance = 0.05;
    apart.largest.present = true;
    apart.largest.largerGroup = 2;
    apart.largest.smallerGroup = 1;
    apart.largest.deviation = 0.087L;
    apart.largest.exceedsTolerance = true;
    balance::BalanceFigures zero = apart;
    zero.largest.kind = balance::DeviationKind::kDivisionByZero;
    balance::StandardisedDifference standardised;
    standardised.present = true;
    standardised.largerGroup = 1;
    standardised.smallerGroup = 2;
    standardised.value = 0.42;
    const struct {
        std::string sentence;
        std::string expected;
    } cases[] = {
        {balance::LargestDifferenceSentence(apart), "第2组与第1组相差8.70%，超过误差范围5.00%。"},
        {balance::LargestDifferenceSentence(apart, byCode), "A组与B组相差8.70%，超过误差范围5.00%。"},
        {balance::LargestDifferenceSentence(zero, byCode), "B组的体重和为0，组间相差无法计算。"},
        {balance::StandardisedSentence("第1组评分", standardised),
         "第1组评分任意两组最大标准化均数差为0.42（第1组与第2组）。"},
        {balance::StandardisedSentence("第1组评分", standardised, byCode),
         "第1组评分任意两组最大标准化均数差为0.42（B组与A组）。"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.sentence, c.expected);
}

}  // namespace

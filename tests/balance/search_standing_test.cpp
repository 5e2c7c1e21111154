// Where a search's chosen attempt stands among all its attempts, from the
// score histogram alone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "balance/search_standing.h"

namespace {

struct StandingCase {
    const char* name;
    std::vector<std::pair<core::Extended, int>> scores;  // score, how many attempts
    core::Extended best;
    std::uint64_t rankLast;
    core::Extended onePercentLower;  // the 1 % quantile's bin, its lower bound raised to the best score
    core::Extended medianLower;
    bool medianUnbounded;
};

TEST(SearchStanding, RankAndQuantilesComeFromTheHistogram) {
    const std::vector<StandingCase> cases = {
        // 100 attempts: the 1 % quantile is rank 1, the best itself.
        {"a lone best", {{0.1L, 1}, {0.5L, 98}, {2.0L, 1}}, 0.1L, 1, 0.1L, 0.5L, false},
        // A second score within the best's bin shares its rank bounds.
        {"a near tie", {{0.1L, 1}, {0.1001L, 1}, {0.5L, 98}}, 0.1L, 2, 0.1L, 0.5L, false},
        // The 1 % quantile of 200 is rank 2, in the bin of 0.3.
        {"the quantile beyond the best", {{0.0L, 1}, {0.3L, 99}, {1e30L, 100}}, 0.0L, 1, 0.296875L, 0.296875L, false},
        // Most scores infinite (a tolerance of 0): the median has no upper bound.
        {"infinite scores", {{0.0L, 2}, {core::Extended(INFINITY), 8}}, 0.0L, 2, 0.0L, 0x1p40L, true},
    };
    for (const StandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::ScoreHistogram histogram;
        std::uint32_t attempts = 0;
        for (const auto& [score, count] : c.scores) {
            for (int i = 0; i < count; ++i) histogram.Add(score);
            attempts += static_cast<std::uint32_t>(count);
        }
        const balance::SearchStanding standing = balance::StandingOf(attempts, 4, c.best, 60, histogram);
        EXPECT_EQ(standing.chosenAttempt, 5u);
        EXPECT_EQ(standing.rankFirst, 1u);
        EXPECT_EQ(standing.rankLast, c.rankLast);
        EXPECT_EQ(standing.onePercent.lower, c.onePercentLower);
        EXPECT_LE(standing.onePercent.lower, standing.onePercent.upper);
        EXPECT_EQ(standing.median.lower, c.medianLower);
        EXPECT_EQ(std::isinf(standing.median.upper), c.medianUnbounded);
        std::uint64_t total = 0;
        for (const balance::ScoreBinCount& bin : standing.bins) total += bin.count;
        EXPECT_EQ(total, attempts);
    }
}

TEST(SearchStanding, TheCommandLineTextNamesEveryFigure) {
    core::ScoreHistogram histogram;
    histogram.Add(0.0625L);
    for (int i = 0; i < 99; ++i) histogram.Add(0.5L);
    histogram.Add(core::Extended(INFINITY));
    const std::string text = balance::SearchStandingText(balance::StandingOf(101, 41, 0.0625L, 100, histogram));
    EXPECT_NE(text.find("共101次尝试中最均衡的是第42次，分数0.0625"), std::string::npos) << text;
    EXPECT_NE(text.find("在误差范围内的尝试：100次（99.01%）"), std::string::npos) << text;
    EXPECT_NE(text.find("1%分位数在0.5至0.5156之间，中位数在0.5至0.5156之间"), std::string::npos) << text;
    EXPECT_NE(text.find("名次：第1（共101次）"), std::string::npos) << text;
    EXPECT_EQ(balance::ScoreFigureText(core::Extended(INFINITY)), "∞");
    EXPECT_EQ(balance::ScoreRangeText({1, core::Extended(INFINITY)}), "在1以上");
}

}  // namespace

#include "balance/search_standing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "balance/figure_text.h"

namespace balance {

namespace {

ScoreRange BinRange(int bin) { return {core::ScoreHistogram::BinLower(bin), core::ScoreHistogram::BinUpper(bin)}; }

ScoreRange QuantileFrom(const core::ScoreHistogram& histogram, double fraction, core::Extended floor) {
    const core::ScoreHistogram::Estimate estimate = histogram.Quantile(fraction);
    return {std::max(estimate.lower, floor), estimate.upper};
}

}  // namespace

SearchStanding StandingOf(std::uint32_t attempts, std::uint32_t chosenIndex, core::Extended chosenScore,
                          std::uint64_t withinTolerance, const core::ScoreHistogram& histogram) {
    SearchStanding standing;
    standing.attempts = attempts;
    standing.chosenAttempt = chosenIndex + 1;
    standing.chosenScore = chosenScore;
    standing.withinTolerance = withinTolerance;
    const int chosenBin = core::ScoreHistogram::BinOf(chosenScore);
    std::uint64_t below = 0;
    for (int bin = 0; bin < chosenBin; ++bin) below += histogram.CountInBin(bin);
    standing.rankFirst = below + 1;
    standing.rankLast = below + std::max<std::uint64_t>(histogram.CountInBin(chosenBin), 1);
    standing.chosenBin = BinRange(chosenBin);
    standing.median = QuantileFrom(histogram, 0.5, chosenScore);
    standing.onePercent = QuantileFrom(histogram, 0.01, chosenScore);
    for (int bin = 0; bin < core::ScoreHistogram::kBinCount; ++bin) {
        if (const std::uint64_t count = histogram.CountInBin(bin); count != 0) {
            standing.bins.push_back({BinRange(bin), count});
        }
    }
    return standing;
}

SearchStanding StandingOf(const core::SearchSummary& summary) {
    return StandingOf(summary.attempts, summary.bestIndex, summary.bestScore, summary.withinTolerance,
                      summary.histogram);
}

std::string ScoreFigureText(core::Extended score) {
    if (score == 0) return "0";
    if (std::isinf(score)) return score > 0 ? "∞" : "-∞";
    if (std::isnan(score)) return "非数";  // not a number
    char text[48];
    std::snprintf(text, sizeof text, "%.4Lg", score);
    return text;
}

std::string ScoreRangeText(const ScoreRange& range) {
    if (std::isinf(range.upper)) return "在" + ScoreFigureText(range.lower) + "以上";           // at … or more
    return "在" + ScoreFigureText(range.lower) + "至" + ScoreFigureText(range.upper) + "之间";  // between … and …
}

std::string SearchStandingText(const SearchStanding& s) {
    const std::string attempts = std::to_string(s.attempts);
    std::string text;
    // "the most balanced of N attempts: attempt k, score s (each measure's largest
    // difference between two groups divided by its tolerance; 1 or less is within it)"
    text += "共" + attempts + "次尝试中最均衡的是第" + std::to_string(s.chosenAttempt) + "次，分数" +
            ScoreFigureText(s.chosenScore) + "（各指标任两组间最大相差÷其误差，≤1即在误差范围内）\n";
    // "attempts within the tolerance: c (x %)"
    text += "在误差范围内的尝试：" + std::to_string(s.withinTolerance) + "次（" +
            PercentText(static_cast<core::Extended>(s.withinTolerance) / s.attempts, 2) + "）\n";
    // "scores of all attempts: 1 % quantile between a and b, median between c and d"
    text += "全部尝试的分数：1%分位数" + ScoreRangeText(s.onePercent) + "，中位数" + ScoreRangeText(s.median) + "\n";
    // "rank 1 of N; attempts scoring within the chosen score's bin (below u): k"
    text += "名次：第" + std::to_string(s.rankFirst) + "（共" + attempts + "次）；分数与之同档（低于" +
            ScoreFigureText(s.chosenBin.upper) + "）的尝试共" + std::to_string(s.rankLast - s.rankFirst + 1) + "次\n";
    return text;
}

}  // namespace balance

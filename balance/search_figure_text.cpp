/*
 * Turns a search summary into the Chinese texts shown to the user. The sentence functions take
 * their counts and scores from the summary; scores go through ScoreText, which keeps them in one
 * format, and quantiles go through QuantileText, which joins two such scores. Nothing is stored
 * between calls, so their order does not matter.
 */
#include "balance/search_figure_text.h"

#include <cmath>
#include <cstdio>

namespace balance {

namespace {

std::string Count(std::uint64_t count) { return std::to_string(count); }

}  // namespace

std::string ScoreText(core::Extended score) {
    // The test follows the cast, so a finite score too large for a double also reads "∞".
    if (std::isinf(static_cast<double>(score))) return "∞";
    if (std::isnan(static_cast<double>(score))) return "—";
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(score));
    return text;
}

std::string QuantileText(const core::ScoreHistogram::Estimate& estimate) {
    if (estimate.lower == estimate.upper) return ScoreText(estimate.lower);
    return ScoreText(estimate.lower) + "～" + ScoreText(estimate.upper);
}

std::string SearchChoiceSentence(const core::SearchSummary& summary) {
    // 1ULL makes the addition 64 bits wide: the largest 32-bit index cannot wrap round to 0.
    return "本次分组是" + Count(summary.attempts) + "次尝试中得分最小的一次（第" + Count(summary.bestIndex + 1ULL) +
           "次尝试），得分" + ScoreText(summary.bestScore) + "。";
}

std::string SearchScoreSentence(const core::SearchSummary& summary) {
    char percent[32];
    // Without attempts the share is 0, which avoids 0 / 0.
    const double share =
        summary.attempts > 0 ? 100.0 * static_cast<double>(summary.withinTolerance) / summary.attempts : 0.0;
    std::snprintf(percent, sizeof percent, "%.2f%%", share);
    return "得分为各组两两之间的最大相差除以误差（有多项指标时取其中最大的），不超过1即在误差范围内；" +
           Count(summary.attempts) + "次尝试中有" + Count(summary.withinTolerance) + "次（" + percent +
           "）在误差范围内。";
}

std::string SearchRankSentence(const core::SearchSummary& summary) {
    return "全部尝试得分的中位数约为" + QuantileText(summary.histogram.Quantile(0.5)) + "，1%分位数约为" +
           QuantileText(summary.histogram.Quantile(0.01)) + "（按得分直方图估计）。";
}

std::string SearchStatusText(const core::SearchSummary& summary) {
    return Count(summary.attempts) + "次尝试中第" + Count(summary.bestIndex + 1ULL) + "次最均衡（得分" +
           ScoreText(summary.bestScore) + "）";
}

}  // namespace balance

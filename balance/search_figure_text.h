#pragma once

// Texts of a search's figures (the best of N attempts), shared by the window
// and the record: the chosen attempt's score and where it stands among all
// the attempts, from the search's histogram of scores.

#include <string>

#include "core/best_of_search.h"
#include "core/extended.h"

namespace balance {

// A score to four significant digits ("0.1234", "1.5", "0"); "∞" when infinite.
std::string ScoreText(core::Extended score);

// "0.8421～0.8692": the bounds of the histogram bin that holds a quantile.
std::string QuantileText(const core::ScoreHistogram::Estimate& estimate);

// The chosen attempt among all N, e.g.
// "本次分组是1000000次尝试中得分最小的一次（第123457次尝试），得分0.01234。"
std::string SearchChoiceSentence(const core::SearchSummary& summary);

// What the score means and how many attempts were within the tolerance, e.g.
// "得分为各组两两之间的最大相差除以误差（有多项指标时取其中最大的），不超过1即在误差范围内；
// 1000000次尝试中有345678次（34.57%）在误差范围内。"
std::string SearchScoreSentence(const core::SearchSummary& summary);

// Where the chosen score stands, e.g.
// "全部尝试得分的中位数约为0.8421～0.8692，1%分位数约为0.1201～0.1239（按得分直方图估计）。"
std::string SearchRankSentence(const core::SearchSummary& summary);

// The status panel's text after a search, e.g. "1000000次尝试中第123457次最均衡（得分0.01234）".
std::string SearchStatusText(const core::SearchSummary& summary);

}  // namespace balance

#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "balance/balance_figures.h"
#include "balance/figure_text.h"

// The texts in which the figures view shows a run's figures, built on the
// figures library's own texts so that the view and the printed record agree;
// infinite and undefined values read as such.
namespace balance_texts {

QString Fixed(double value, int decimals);
QString Sum(double sum);  // an integer while the sum is one
QString Optional(const std::optional<double>& value, int decimals);
QString Optional(const std::optional<std::int32_t>& value);
// A deviation of the balance test as a decimal to ten significant digits, or
// why it has none.
QString Deviation(balance::DeviationKind kind, core::Extended deviation);
// The same as a percentage, or why it has none.
QString Percent(balance::DeviationKind kind, core::Extended deviation);
// The tolerance as read, and as a percentage: "0.05（5.00%）".
QString Tolerance(double tolerance);
// "相邻组比较" or "所有组两两比较".
QString RuleName(core::BalanceRule rule);
// "1组"
QString GroupName(std::int32_t group);
// Group `group`'s name from `names` (a blinded run's codes: "A组"), or "1组" when empty.
QString GroupName(std::int32_t group, const std::vector<QString>& names);
// How the figures library's sentences name a group: from `names` ("A组"), or
// "第N组" when `names` is empty.
balance::GroupNamer SentenceGroupNames(const std::vector<QString>& names);
// "按整数部分检验" (tested on the whole-number parts) or "按实际体重（含小数）检验"
// (tested on the actual weights, decimals included).
QString ReadingName(core::WeightReading reading);
// A weight or a sum of weights with `decimals` digits; "—" for none.
QString Weight(const std::optional<double>& value, int decimals);
// A value the balance test counted: an integer as one, a decimal to 15 significant digits.
QString Counted(double value);

// The library's sentence on the largest difference between any two groups,
// and when it exceeds the tolerance although the run passed, where to switch
// on the stricter test. The groups are named from `names` (see SentenceGroupNames).
QString LargestDifferenceSentence(const balance::BalanceFigures& figures, const std::vector<QString>& names = {});

}  // namespace balance_texts

#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "balance/balance_figures.h"

// The texts in which the figures view and the printed record show a run's
// figures; infinite and undefined values read as such.
namespace balance_texts {

// "∞", "-∞", "NaN" for values that are not finite numbers.
QString Real(double value, int decimals);
QString Sum(double sum);  // an integer while the sum is one
QString Optional(const std::optional<double>& value, int decimals);
QString Optional(const std::optional<std::int32_t>& value);
// A deviation of the balance test: its value to ten significant digits, or
// why it has none.
QString Deviation(balance::DeviationKind kind, core::Extended deviation);
// The deviation as a percentage, empty when it has no value.
QString Percent(balance::DeviationKind kind, core::Extended deviation);
QString Tolerance(double tolerance);
// "相邻组比较" or "所有组两两比较".
QString RuleName(core::BalanceRule rule);
// "1组"
QString GroupName(std::int32_t group);

// One or two plain sentences on the largest difference between any two
// groups, saying when it exceeds the tolerance although the run passed.
QString LargestDifferenceSentence(const balance::BalanceFigures& figures);

}  // namespace balance_texts

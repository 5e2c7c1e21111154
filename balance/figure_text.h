#pragma once

// Texts of the figures, shared by the window and the printed record.

#include <cstdint>
#include <functional>
#include <string>

#include "balance/balance_figures.h"
#include "core/extended.h"

namespace balance {

// value with `decimals` digits after the point ("203.33"); "∞" / "-∞" for an
// infinite value, "非数" (not a number) for NaN.
std::string FixedText(double value, int decimals);

// A fraction as a percentage with `decimals` digits ("3.39%"), same special texts.
std::string PercentText(core::Extended fraction, int decimals);

// A deviation's text: PercentText for a value, "除数为0" (divisor is 0) for a
// division by zero, "0/0 无定义" (0/0 undefined) for 0 / 0.
std::string DeviationText(DeviationKind kind, core::Extended deviation, int decimals);

// How a sentence names a group: "第1组" as the run numbers it, or (a blinded
// run's view) by the group's code, so that the sentence is made with the
// right names rather than rewritten after, which would also change a
// caption that happens to read "第1组".
using GroupNamer = std::function<std::string(std::int32_t group)>;

// "第1组".
std::string NumberedGroupName(std::int32_t group);

// One plain sentence about the largest difference between any two groups,
// e.g. "第1组与第3组相差8.70%，超过误差范围5.00%，但只比较相邻组的检验通过了。"
// (groups 1 and 3 differ by 8.70 %, beyond the tolerance of 5.00 %, although
// the test of neighbouring groups passed); empty with fewer than two groups.
std::string LargestDifferenceSentence(const BalanceFigures& figures, const GroupNamer& name = NumberedGroupName);

}  // namespace balance

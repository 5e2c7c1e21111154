#pragma once

// The "figures" member of a record: what the balance test counted and, from
// format version 2 on, the weights as typed.

#include <string>

#include "balance/balance_figures.h"

namespace run_record::detail {

// The "figures" member's value alone, in the layout of the given format version.
std::string WriteFiguresText(const balance::BalanceFigures& figures, int formatVersion);

// The same text appended to `out`.
void AppendFiguresText(std::string& out, const balance::BalanceFigures& figures, int formatVersion);

}  // namespace run_record::detail

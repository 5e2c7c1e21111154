#pragma once

#include <string>
#include <string_view>

namespace roster_io {

// Cells a spreadsheet would take as a formula when it opens a CSV file: those
// beginning with =, +, -, @, a tab or a carriage return (a formula can run
// commands: =cmd|' /C calc'!A0). Every CSV writer puts an apostrophe before
// such a cell, so that Excel, WPS and LibreOffice show it as text, except
// where the whole cell is a plain decimal number with its sign (-20.5, +5,
// -.5, -3,5): a spreadsheet reads that as a number and runs nothing, and
// negative weights are data. So that the apostrophe can be taken off again
// without touching an apostrophe a user typed, it is also put before a cell
// that begins with apostrophes followed by one of those characters ('=x is
// written ''=x).
bool NeedsFormulaGuard(std::string_view cell);

// The cell as a CSV writer writes it: with the apostrophe where it needs one.
std::string GuardFormula(std::string_view cell);

// The reverse, for a CSV file being read: one apostrophe is taken off a cell
// that begins with apostrophes followed by =, +, -, @, a tab or a carriage
// return; any other cell is returned as it is.
std::string UnguardFormula(std::string cell);

}  // namespace roster_io

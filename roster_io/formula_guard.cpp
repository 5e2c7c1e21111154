#include "roster_io/formula_guard.h"

namespace roster_io {
namespace {

bool StartsAFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// After any leading apostrophes, the cell begins as a formula would.
bool FormulaAfterApostrophes(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of('\'');
    return first != std::string_view::npos && StartsAFormula(cell[first]);
}

// A sign, then digits with at most one decimal point or comma, at least one
// digit: what every spreadsheet reads as a number, never as a formula.
bool IsSignedPlainNumber(std::string_view cell) {
    if (cell.size() < 2 || (cell[0] != '-' && cell[0] != '+')) return false;
    bool digit = false;
    bool point = false;
    for (const char c : cell.substr(1)) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

}  // namespace

bool NeedsFormulaGuard(std::string_view cell) { return FormulaAfterApostrophes(cell) && !IsSignedPlainNumber(cell); }

std::string GuardFormula(std::string_view cell) {
    if (!NeedsFormulaGuard(cell)) return std::string(cell);
    std::string guarded;
    guarded.reserve(cell.size() + 1);
    guarded.push_back('\'');
    guarded.append(cell);
    return guarded;
}

std::string UnguardFormula(std::string cell) {
    if (cell.starts_with('\'') && FormulaAfterApostrophes(cell)) cell.erase(0, 1);
    return cell;
}

}  // namespace roster_io

#include <string>
#include <string_view>

#include "roster_io/plain_decimal.h"

namespace roster_io {

// Texts a spreadsheet would store as a number and show exactly as typed
// again: no "+", blanks, exponent, thousands separator, leading zero or
// trailing point, and few enough digits for a double to keep them all.
bool IsPlainDecimal(std::string_view text) {
    constexpr std::size_t kMaxDigits = 15;
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0) return false;
    if (intDigits > 1 && text[intStart] == '0') return false;
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0) return false;
    }
    if (i != text.size() || intDigits + fracDigits > kMaxDigits) return false;
    if (negative && text.find_first_not_of("-0.") == std::string_view::npos) return false;  // -0 shows as 0
    return true;
}

std::string NumberFormatFor(std::string_view plainDecimal) {
    const std::size_t point = plainDecimal.find('.');
    if (point == std::string_view::npos) return "0";
    return "0." + std::string(plainDecimal.size() - point - 1, '0');
}

}  // namespace roster_io

#include <charconv>

#include "core/number_text.h"

namespace core {

namespace {
// Every byte of value 32 or below counts as blank here: the space, tab,
// line breaks and the other control bytes. Bytes of multi-byte characters are
// all 128 or above, so a character is never cut.
constexpr bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlankByte(text[first])) ++first;
    if (first == text.size()) return {};
    std::size_t last = text.size() - 1;
    while (IsBlankByte(text[last])) --last;
    return std::string(text.substr(first, last - first + 1));
}

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsBlankByte(c)) return false;
    }
    return true;
}

std::string FormatInteger(std::int32_t value) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;  // 11 characters always fit
    return std::string(digits, end);
}

bool TextsEqual(std::string_view a, std::string_view b) { return a == b; }

}  // namespace core

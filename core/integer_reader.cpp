#include "core/number_text.h"
#include "core/reader_text.h"

namespace core {

namespace {

using detail::IsDigit;
using detail::PositionOf;

constexpr std::int32_t AsSigned(std::uint32_t accumulator) {
    return static_cast<std::int32_t>(accumulator);  // two's complement (C++20)
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Up to eight significant hexadecimal digits; no sign ever applies, so
// 80000000 .. FFFFFFFF come out negative.
IntegerReading ReadHexDigits(std::string_view text, std::size_t i) {
    if (i == text.size()) return {0, PositionOf(text.size() + 1)};
    std::uint32_t accumulator = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0 || accumulator > 0x0FFFFFFFu) return {AsSigned(accumulator), PositionOf(i)};
        accumulator = accumulator * 16 + static_cast<std::uint32_t>(digit);
    }
    return {AsSigned(accumulator), 0};
}

// Stops before a digit once the accumulator exceeds 214748364, so it never
// grows past 2147483649 and its out-of-range values are read as wrapped.
IntegerReading ReadDecimalDigits(std::string_view text, std::size_t i, bool negative) {
    if (i == text.size()) return {0, PositionOf(text.size())};
    std::uint32_t accumulator = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A text that stops early yields its leading digits without the sign.
        if (!IsDigit(c) || accumulator > 214748364u) return {AsSigned(accumulator), PositionOf(i)};
        accumulator = accumulator * 10 + static_cast<std::uint32_t>(c - '0');
    }
    const std::int32_t pastEnd = PositionOf(text.size());
    if (!negative) return {AsSigned(accumulator), accumulator <= 2147483647u ? 0 : pastEnd};
    return {AsSigned(0u - accumulator), accumulator <= 2147483648u ? 0 : pastEnd};
}

}  // namespace

IntegerReading ParseInteger(std::string_view text) {
    text = detail::WithinPositionRange(detail::UpToZeroByte(text));
    if (text.empty()) return {0, 1};
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return ReadDecimalDigits(text, i, false);

    const char first = text[i];
    if (first == '-') return ReadDecimalDigits(text, i + 1, true);
    if (first == '+') return ReadDecimalDigits(text, i + 1, false);
    if (first == '$' || first == 'x' || first == 'X') return ReadHexDigits(text, i + 1);
    if (first == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        return ReadHexDigits(text, i + 2);
    }
    return ReadDecimalDigits(text, i, false);
}

}  // namespace core

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The lenient readers never refuse a text: they return what they gathered and
// where they stopped. errorPos is 0 when the whole text was read, otherwise the
// 1-based byte position of the first byte not accepted, or length + 1 (length + 2
// after a bare hexadecimal prefix) when the text ended where more was needed.
struct IntegerReading {
    std::int32_t value;
    std::int32_t errorPos;
};

struct RealReading {
    double value;
    std::int32_t errorPos;
};

// Decimal with optional sign, or hexadecimal after "$", "x", "X" or "0x";
// the value is the two's-complement reading of a 32-bit accumulator.
IntegerReading ParseInteger(std::string_view text);

// Decimal with optional fraction and exponent, accumulated and scaled in the
// 64-bit-significand extended format and rounded once to a double.
// Throws RunError(kFloatOverflow) when the value leaves the double or the
// extended range.
RealReading ParseReal(std::string_view text);

// The text without the bytes of value 32 or below at its two ends.
std::string TrimBlanks(std::string_view text);

// True when TrimBlanks(text) would be empty, without building it.
bool IsBlank(std::string_view text);

// Decimal digits, "-" for a negative value, nothing else.
std::string FormatInteger(std::int32_t value);

// Byte-for-byte equality: case, blanks and length all count.
bool TextsEqual(std::string_view a, std::string_view b);

}  // namespace core

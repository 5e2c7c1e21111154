// Fuzz target: the lenient number readers, blank trimming, text comparison and
// integer formatting, on one text made of the input's bytes.
//
// Invariants:
// - TrimBlanks gives exactly the text between the first and the last byte
//   above 32, and IsBlank(text) == TrimBlanks(text).empty();
// - error positions lie within [0, length + 2] for ParseInteger and
//   [0, length + 1] for ParseReal, the length counting up to a zero byte;
// - a plain decimal or hexadecimal integer that fits 32 bits is read as the
//   standard library reads it, with position 0, and one that does not fit is
//   never accepted;
// - ParseReal raises nothing but the overflow error, never gives NaN, and a
//   reading that stopped early is a non-negative whole number;
// - a short plain decimal (see ShortDecimal) reads as strtod reads it wherever
//   the two must agree, and otherwise differs from it by one step at most and
//   only next to the midpoint of two doubles;
// - FormatInteger gives what ParseInteger reads back; TextsEqual is equality.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/number_text.h"
#include "core/run_error.h"
#include "fuzz/fuzz_check.h"

namespace {

using fuzz::Quoted;

// Wide enough for N * 5^27 with N below 2^64.
__extension__ typedef unsigned __int128 Wide;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void CheckTrimming(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
    std::size_t end = text.size();
    while (end > first && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    const std::string expected = text.substr(first, end - first);
    const std::string trimmed = core::TrimBlanks(text);
    FUZZ_REQUIRE(trimmed == expected, "TrimBlanks(" + Quoted(text) + ") gave " + Quoted(trimmed));
    FUZZ_REQUIRE(core::IsBlank(text) == trimmed.empty(), "IsBlank disagrees with TrimBlanks on " + Quoted(text));
}

// ---- Integers ------------------------------------------------------------------

// Blanks, an optional sign and 1 to 18 decimal digits, nothing else: its value
// (fits 64 bits), or nothing when the text has another shape.
std::optional<std::int64_t> PlainDecimalInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
    }
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

// Blanks, a hexadecimal prefix ($, x, X, 0x, 0X) and hexadecimal digits, nothing
// else: the digits, or nothing when the text has another shape.
std::optional<std::string_view> PlainHexDigits(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return std::nullopt;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        ++i;
    } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    } else {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(i);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (!IsHexDigit(c)) return std::nullopt;
    }
    return digits;
}

void CheckIntegerReader(const std::string& text, std::string_view readable) {
    const auto reading = core::ParseInteger(text);
    const auto length = static_cast<std::int64_t>(readable.size());
    FUZZ_REQUIRE(reading.errorPos >= 0 && reading.errorPos <= length + 2,
                 "ParseInteger(" + Quoted(text) + ") position " + std::to_string(reading.errorPos));

    if (const auto decimal = PlainDecimalInteger(readable)) {
        if (*decimal >= INT32_MIN && *decimal <= INT32_MAX) {
            FUZZ_REQUIRE(reading.value == *decimal && reading.errorPos == 0,
                         "ParseInteger(" + Quoted(text) + ") gave " + std::to_string(reading.value) + " at " +
                             std::to_string(reading.errorPos));
        } else {
            FUZZ_REQUIRE(reading.errorPos != 0, "ParseInteger accepted the out-of-range " + Quoted(text));
        }
    }
    if (const auto hex = PlainHexDigits(readable)) {
        const std::size_t significant = hex->find_first_not_of('0');
        const std::size_t count = significant == std::string_view::npos ? 0 : hex->size() - significant;
        if (count <= 8) {
            std::uint32_t value = 0;
            if (count > 0) std::from_chars(hex->data() + significant, hex->data() + hex->size(), value, 16);
            FUZZ_REQUIRE(reading.value == static_cast<std::int32_t>(value) && reading.errorPos == 0,
                         "ParseInteger(" + Quoted(text) + ") gave " + std::to_string(reading.value) + " at " +
                             std::to_string(reading.errorPos));
        } else {
            FUZZ_REQUIRE(reading.errorPos != 0,
                         "ParseInteger accepted more than eight hexadecimal digits: " + Quoted(text));
        }
    }
}

// ---- Reals ---------------------------------------------------------------------

// A short plain decimal: blanks, an optional sign, decimal digits with at most
// one point and at least one digit, an optional exponent of 1 to 4 digits with
// an optional sign, nothing else; at most 19 significant digits (from the first
// non-zero digit to the last digit, so the digits as one whole number N fit in
// 64 bits and are gathered exactly); and the value's decimal exponent within
// +-300 (N = 0: the scale within +-300), so the double is normal and finite.
struct ShortDecimal {
    Wide wholeNumber = 0;  // N: every mantissa digit, as one number
    int scale = 0;         // the value is N * 10^scale
    int digits = 0;        // every mantissa digit, leading zeros included
    int fractionDigits = 0;
    bool hasExponent = false;
};

std::optional<ShortDecimal> AsShortDecimal(std::string_view text) {
    ShortDecimal d;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    int significant = 0;
    bool point = false;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        ++d.digits;
        if (point) ++d.fractionDigits;
        if (significant > 0 || text[i] != '0') ++significant;
        if (significant > 19) return std::nullopt;
        d.wholeNumber = d.wholeNumber * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (d.digits == 0) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        d.hasExponent = true;
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        const std::size_t start = i;
        for (; i < text.size() && IsDigit(text[i]) && i - start < 5; ++i) exponent = exponent * 10 + (text[i] - '0');
        if (i == start || i - start > 4) return std::nullopt;
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    d.scale = exponent - d.fractionDigits;
    const int decimalExponent = d.wholeNumber == 0 ? d.scale : significant - 1 + d.scale;
    if (decimalExponent < -300 || decimalExponent > 300) return std::nullopt;
    return d;
}

Wide PowerOfFive(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 5;
    return p;
}

// N * 10^scale fits a 64-bit significand exactly, so the reader's extended
// result is the exact value and its one rounding is strtod's.
bool ExactInExtended(const ShortDecimal& d) {
    if (std::abs(d.scale) > 27) return false;
    const Wide five = PowerOfFive(std::abs(d.scale));
    if (d.scale >= 0) return d.wholeNumber * five < (Wide{1} << 64);
    return d.wholeNumber % five == 0;
}

// Doubles in the order of the number line as integers, so neighbours differ by 1.
std::int64_t OrderedBits(double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

std::string Hex(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", x);
    return buffer;
}

void CheckShortDecimal(const std::string& text, const ShortDecimal& d, double value) {
    const std::string readable(text.c_str());  // the class holds no zero byte; strtod needs the terminator
    const double nearest = std::strtod(readable.c_str(), nullptr);
    const auto report = [&](const std::string& what) {
        return what + ": ParseReal(" + Quoted(text) + ") = " + Hex(value) + ", strtod = " + Hex(nearest);
    };
    FUZZ_REQUIRE(std::signbit(value) == std::signbit(nearest), report("sign differs"));

    // At most six digits, five after the point, no exponent: the nearest double.
    if (!d.hasExponent && d.digits <= 6 && d.fractionDigits <= 5) {
        FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(nearest),
                     report("a six-digit decimal is not the nearest double"));
    }
    if (ExactInExtended(d)) {
        FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(nearest),
                     report("an exact value is not rounded once"));
    }
    // One exact table power: the reader rounds to 64 bits once, then to 53 bits,
    // exactly as the correctly rounded extended value rounded to a double.
    const long double extended = std::strtold(readable.c_str(), nullptr);
    if (std::abs(d.scale) <= 27) {
        const double twiceRounded = static_cast<double>(extended);
        FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(twiceRounded),
                     report("not the value rounded to 64 bits, then to a double (" + Hex(twiceRounded) + ")"));
    }
    // With up to three rounded table powers and three rounded products the
    // extended result is within 6 * 2^-64 of the value, so a double other than
    // the nearest is its neighbour, and only when the value lies within a hair
    // of the midpoint between the two.
    const std::int64_t apart = OrderedBits(value) - OrderedBits(nearest);
    FUZZ_REQUIRE(apart >= -1 && apart <= 1, report("more than one step from the nearest double"));
    if (apart != 0) {
        const long double midpoint = (static_cast<long double>(value) + nearest) / 2;  // exact
        FUZZ_REQUIRE(std::fabs(extended - midpoint) <= std::ldexp(std::fabs(midpoint), -61),
                     report("a double other than the nearest, away from the midpoint"));
    }
}

void CheckRealReader(const std::string& text, std::string_view readable) {
    core::RealReading reading{};
    try {
        reading = core::ParseReal(text);
    } catch (const core::RunError& error) {
        FUZZ_REQUIRE(std::strcmp(error.what(), core::kFloatOverflow) == 0,
                     "ParseReal(" + Quoted(text) + ") raised " + error.what());
        FUZZ_REQUIRE(!AsShortDecimal(readable), "a short decimal overflowed: " + Quoted(text));
        return;
    } catch (const std::exception& error) {
        fuzz::Fail("ParseReal(" + Quoted(text) + ") threw " + error.what());
    }
    const auto length = static_cast<std::int64_t>(readable.size());
    FUZZ_REQUIRE(reading.errorPos >= 0 && reading.errorPos <= length + 1,
                 "ParseReal(" + Quoted(text) + ") position " + std::to_string(reading.errorPos));
    FUZZ_REQUIRE(!std::isnan(reading.value), "ParseReal(" + Quoted(text) + ") gave NaN");
    if (reading.errorPos != 0) {
        FUZZ_REQUIRE(
            std::isfinite(reading.value) && !std::signbit(reading.value) && std::floor(reading.value) == reading.value,
            "ParseReal(" + Quoted(text) + ") stopped with " + Hex(reading.value) +
                ", not the whole number of its digits");
    }
    if (const auto d = AsShortDecimal(readable)) {
        FUZZ_REQUIRE(reading.errorPos == 0, "a short decimal stopped: " + Quoted(text));
        CheckShortDecimal(text, *d, reading.value);
    }
}

// ---- Formatting and comparison ---------------------------------------------------

void CheckFormatting(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    const auto value = static_cast<std::int32_t>(bits);
    const std::string formatted = core::FormatInteger(value);
    FUZZ_REQUIRE(formatted == std::to_string(value), "FormatInteger(" + std::to_string(value) + ") = " + formatted);
    const auto back = core::ParseInteger(formatted);
    FUZZ_REQUIRE(back.value == value && back.errorPos == 0, "ParseInteger does not read back " + formatted);
}

void CheckComparison(const std::string& text) {
    const std::string first = text.substr(0, text.size() / 2);
    const std::string second = text.substr(text.size() / 2);
    FUZZ_REQUIRE(core::TextsEqual(first, second) == (first == second), "TextsEqual on " + Quoted(text));
    FUZZ_REQUIRE(core::TextsEqual(text, std::string(text)), "TextsEqual of a copy");
    FUZZ_REQUIRE(!core::TextsEqual(text, text + ' '), "TextsEqual ignores a trailing blank");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The readers see the text up to its first zero byte.
    const std::string_view readable = std::string_view(text).substr(0, text.find('\0'));
    CheckTrimming(text);
    CheckIntegerReader(text, readable);
    CheckRealReader(text, readable);
    CheckFormatting(data, size);
    CheckComparison(text);
    return 0;
}

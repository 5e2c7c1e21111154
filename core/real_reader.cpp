#include <cmath>
#include <limits>

#include "core/extended.h"
#include "core/number_text.h"
#include "core/powers_of_ten.h"
#include "core/reader_text.h"
#include "core/run_error.h"

namespace core {

namespace {

using detail::IsDigit;
using detail::PositionOf;

// Overflow is detected by explicit checks, never by floating-point traps.
[[noreturn]] void Overflow() { throw RunError(kFloatOverflow); }

Extended Checked(Extended x) {
    if (std::isinf(x)) Overflow();
    return x;
}

// The one rounding to double. Infinity itself passes (a scale beyond the tables
// gives it on purpose); a finite value that rounds beyond the double range is
// an overflow. Tiny values round to subnormals or zero silently.
double RoundToDouble(Extended x) {
    const double d = static_cast<double>(x);
    if (std::isinf(d) && !std::isinf(x)) Overflow();
    return d;
}

// Exponent digits beyond nine are not meaningful: any exponent of 10^9 or more
// is far past the scale limit, so the accumulator saturates there instead of
// wrapping, and "1e99999999999" reads as infinity rather than as a wrapped value.
constexpr std::int64_t kExponentSaturation = 1'000'000'000;

Extended Scale(Extended accumulator, std::int64_t scale) {
    const std::int64_t magnitude = scale < 0 ? -scale : scale;
    const auto a = static_cast<std::size_t>(magnitude % 32);
    const auto b = static_cast<std::size_t>((magnitude / 32) % 16);
    const auto c = static_cast<std::size_t>(magnitude / 512);
    if (scale > 0) {
        accumulator = Checked(accumulator * PowersOfTen::small[a]);
        if (b > 0) accumulator = Checked(accumulator * PowersOfTen::medium[b]);
        if (c > 0) accumulator = Checked(accumulator * PowersOfTen::large[c]);
    } else {
        accumulator /= PowersOfTen::small[a];
        if (b > 0) accumulator /= PowersOfTen::medium[b];
        if (c > 0) accumulator /= PowersOfTen::large[c];
    }
    return accumulator;
}

}  // namespace

RealReading ParseReal(std::string_view text) {
    text = detail::WithinPositionRange(detail::UpToZeroByte(text));
    if (text.empty()) return {0.0, 1};
    const std::size_t length = text.size();
    std::size_t i = 0;
    while (i < length && text[i] == ' ') ++i;

    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == length) return {0.0, PositionOf(length)};

    // Integer and fraction digits form one whole number; each step is rounded
    // to the 64-bit significand.
    Extended accumulator = 0;
    auto accumulateDigits = [&](std::int64_t& count) {
        for (; i < length && IsDigit(text[i]); ++i) {
            accumulator = Checked(accumulator * 10);
            accumulator = Checked(accumulator + static_cast<Extended>(text[i] - '0'));
            ++count;
        }
    };
    // When reading stops, the value is the unscaled, unsigned accumulator.
    auto stopAt = [&](std::size_t index) { return RealReading{RoundToDouble(accumulator), PositionOf(index)}; };

    std::int64_t integerDigits = 0;
    std::int64_t fractionDigits = 0;
    accumulateDigits(integerDigits);
    if (i < length && text[i] == '.') {
        ++i;
        accumulateDigits(fractionDigits);
    }

    std::int64_t exponent = 0;
    if (i < length && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < length && (text[i] == '-' || text[i] == '+')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        if (i == length || !IsDigit(text[i])) return stopAt(i);
        for (; i < length && IsDigit(text[i]); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentSaturation);
        }
        if (exponentNegative) exponent = -exponent;
    }
    if (i < length) return stopAt(i);

    const std::int64_t scale = exponent - fractionDigits;
    if (scale >= PowersOfTen::kScaleLimit) {
        accumulator = std::numeric_limits<Extended>::infinity();
    } else if (scale <= -PowersOfTen::kScaleLimit) {
        accumulator = 0;
    } else if (scale != 0) {
        accumulator = Scale(accumulator, scale);
    }
    if (negative) accumulator = -accumulator;  // a zero becomes negative zero
    return {RoundToDouble(accumulator), 0};
}

}  // namespace core

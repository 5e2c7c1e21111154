/*
 * Checks the tables of powers of ten against exact integer arithmetic. A big integer starts at 1
 * and is multiplied by ten once per loop step, so it always equals 10^n for the current n. Where n
 * has a table entry, the exact value is rounded to 64 significant bits and compared with the
 * entry's significand and exponent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/powers_of_ten.h"

namespace {

// 10^n as a binary big integer, least significant 32-bit limb first.
class BigPowerOfTen {
public:
    // The carry never exceeds 9, so the product fits in 64 bits and at most one limb is added.
    void TimesTen() {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    // The top limb must be nonzero, since __builtin_clz(0) is undefined; starting at 1 and only
    // multiplying by ten keeps it so.
    int BitLength() const { return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - __builtin_clz(limbs_.back())); }
    bool Bit(int index) const {
        return index >= 0 && (limbs_[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1u;
    }
    bool AnyBitBelow(int index) const {
        for (int i = 0; i < index; ++i) {
            if (Bit(i)) return true;
        }
        return false;
    }

    // The nearest 64-bit significand (ties to even) and its binary exponent,
    // value = significand * 2^exponent.
    void Nearest64(std::uint64_t& significand, int& exponent) const {
        const int length = BitLength();
        const int shift = length > 64 ? length - 64 : 0;
        significand = 0;
        for (int i = length - 1; i >= shift; --i) significand = significand << 1 | Bit(i);
        // Short values are moved up until bit 63 is set: 10^0 gives 2^63 with exponent -63.
        significand <<= (64 - (length - shift));
        exponent = shift - (64 - (length - shift));
        // Round up when the dropped part exceeds half, or equals half and the significand is odd.
        if (shift > 0 && Bit(shift - 1) && (AnyBitBelow(shift - 1) || (significand & 1))) {
            // Wrapping to 0 means the result is 2^64, stored as 2^63 with the exponent one higher.
            if (++significand == 0) {
                significand = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
    }

private:
    std::vector<std::uint32_t> limbs_{1};
};

void ExpectNearest(core::Extended tableValue, const BigPowerOfTen& exact, int n) {
    std::uint64_t significand;
    int exponent;
    exact.Nearest64(significand, exponent);
    int tableExponent;
    const core::Extended fraction = std::frexp(tableValue, &tableExponent);  // in [0.5, 1)
    // Scaling by 2^64 puts the fraction in [2^63, 2^64), the same normalized form as Nearest64.
    const auto tableSignificand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    EXPECT_EQ(tableSignificand, significand) << "10^" << n;
    EXPECT_EQ(tableExponent - 64, exponent) << "10^" << n;
}

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue) {
    using core::PowersOfTen;
    BigPowerOfTen power;
    for (int n = 0; n <= 4608; ++n, power.TimesTen()) {
        if (n < 32) ExpectNearest(PowersOfTen::small[static_cast<std::size_t>(n)], power, n);
        // The medium entries end at 15 * 32 = 480; from 512 on, multiples of 512 index the large
        // table.
        if (n % 32 == 0 && n / 32 >= 1 && n / 32 <= 15) {
            ExpectNearest(PowersOfTen::medium[static_cast<std::size_t>(n / 32)], power, n);
        }
        if (n % 512 == 0 && n / 512 >= 1) {
            ExpectNearest(PowersOfTen::large[static_cast<std::size_t>(n / 512)], power, n);
        }
    }
}

}  // namespace

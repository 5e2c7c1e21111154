#pragma once

#include <cstdint>

namespace core {

// Which groups the balance test compares after every attempt.
enum class BalanceRule : std::uint8_t {
    // Group 1 with 2, 2 with 3, …: the test every run uses unless asked otherwise.
    kNeighbouringGroups,
    // Every ordered pair (p, q), p != q: stricter, chosen by the user.
    kEveryPair,
};

// How each weight text enters the group sums the balance test compares.
enum class WeightReading : std::uint8_t {
    // ParseInteger's value ("20.5" counts 20): what every run counts unless asked otherwise.
    kWholeNumber,
    // ParseReal's value, a double ("20.5" counts 20.5), added in extended
    // precision and stored back as a double: chosen by the user.
    kDecimal,
};

}  // namespace core

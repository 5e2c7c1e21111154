#pragma once

#include <cstdint>
#include <string>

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

// What a run that ended with groups was given and how it went: kept once by
// the run's outcome and by its record, so that neither copies the other field
// by field.
struct RunParameters {
    // The three texts as the run was given them.
    std::string toleranceText;
    std::string totalText;
    std::string groupCountText;
    double tolerance = 0;         // ParseReal(toleranceText).value
    std::int32_t total = 0;       // ParseInteger(totalText).value
    std::int32_t groupCount = 0;  // ParseInteger(groupCountText).value, at least 1 here
    BalanceRule rule = BalanceRule::kNeighbouringGroups;
    WeightReading weights = WeightReading::kWholeNumber;  // how the sums were counted

    std::int32_t attempts = 0;  // attempts made, the passing one included: failures + 1
    std::int32_t failures = 0;  // failed attempts before the passing one

    std::uint32_t seedAtStart = 0;  // the random source's seed when the run began
    std::uint32_t seedAtEnd = 0;    // and when it ended
};

}  // namespace core

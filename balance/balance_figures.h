#pragma once

// How balanced the groups of a run are, computed from the run's own reading of
// the roster (core::GroupingOutcome), so that every figure is the run's: the
// sums are added as the balance test added them and the deviations are the
// very values it compared with the tolerance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/run_outcome.h"

namespace balance {

// The statistics of one set of weights of a group.
struct WeightFigures {
    std::int64_t count = 0;  // how many weights the figures cover
    // Added in dealing order, each addition in extended precision and stored
    // as a double, as the run adds; infinite only if it left the double range
    // (possible for the weights as typed, never for a sum a run compared).
    double sum = 0;
    // None without weights; the mean and the deviation from the extended sum.
    std::optional<double> mean;
    std::optional<double> standardDeviation;  // divisor n - 1; none below two weights
    std::optional<double> minimum;
    std::optional<double> maximum;
};

// One group's members and the statistics of the weights counted for them.
struct GroupFigures {
    std::int32_t group = 0;  // from 1
    // The roster rows drawn into the group, in dealing order, and the row whose
    // texts and weight were shown and counted for each (differs only for an ID
    // that an earlier row also bears).
    std::vector<std::uint32_t> drawnRows;
    std::vector<std::uint32_t> countedRows;
    std::int64_t memberCount = 0;
    // sum, mean, standardDeviation, minimum and maximum: the whole-number
    // readings (ParseInteger) of the members' weights, as a record of format
    // version 1 keeps them. The sum is added in dealing order with
    // core::AddWeight: exactly the sum the balance test saw when it counted
    // whole numbers. `tested` holds what the test counted in either reading.
    double sum = 0;
    // None for a group without members.
    std::optional<double> mean;
    std::optional<std::int32_t> minimum;
    std::optional<std::int32_t> maximum;
    // Sample standard deviation (divisor n - 1); none for fewer than two members.
    std::optional<double> standardDeviation;

    // What the balance test counted for the members: their whole-number
    // readings, or their decimal readings (ParseReal) when the run was asked
    // to count decimals; tested.sum is the sum the test compared.
    WeightFigures tested;
    // The weights as typed: the decimal readings of the members' shown weight
    // texts that read whole as a finite number ("20.50" is 20.5). typed.count
    // falls short of memberCount by the members whose text does not
    // (BalanceFigures::notNumbers lists those rows).
    WeightFigures typed;
    // Each member's weight as typed, in dealing order, NaN for a text that does
    // not read whole as a finite number.
    std::vector<double> typedValues;
};

// Why a deviation has no value.
enum class DeviationKind : std::uint8_t {
    kValue,           // a number (possibly infinite)
    kDivisionByZero,  // the divisor sum is 0 and the dividend is not
    kUndefined,       // 0 / 0
};

// A neighbouring pair as the balance test computed it: |1 - S[g] / S[g+1]|.
struct NeighbourDeviation {
    std::int32_t firstGroup = 0;   // g, from 1
    std::int32_t secondGroup = 0;  // g + 1
    DeviationKind kind = DeviationKind::kValue;
    // The extended value the test compared; +infinity for a division by zero,
    // NaN for 0 / 0.
    core::Extended deviation = 0;
    // deviation > tolerance, the test's own comparison (never true for NaN).
    bool exceedsTolerance = false;
};

// The largest difference between any two groups: the largest deviation
// |1 - S[p] / S[q]| over every ordered pair, which for positive sums is
// largest sum / smallest sum - 1.
struct LargestDifference {
    bool present = false;           // false with fewer than two groups
    std::int32_t largerGroup = 0;   // p, from 1: the dividend
    std::int32_t smallerGroup = 0;  // q, from 1: the divisor
    // With a zero sum: the first group summing to 0 as divisor, a group that
    // does not as dividend (kDivisionByZero), or another zero group (kUndefined).
    DeviationKind kind = DeviationKind::kValue;
    core::Extended deviation = 0;  // as in NeighbourDeviation
    bool exceedsTolerance = false;
    // Exceeds the tolerance although the run passed: only possible when the
    // run compared neighbouring groups only.
    bool exceedsAlthoughPassed = false;
};

// A counted weight whose text was not read whole as a number.
struct PartlyReadWeight {
    std::uint32_t row = 0;  // roster row, from 1
    std::string text;       // as typed
    // The whole-number reading, and where ParseInteger stopped (1-based
    // byte). Only runs that count whole numbers have partly read weights: a
    // run counting decimals refuses a weight its reader does not read whole.
    std::int32_t counted = 0;
    std::int32_t errorPos = 0;
    // The value the balance test counted, as a double (counted).
    double countedValue = 0;
};

// A counted weight whose text is not a decimal number read whole, so that it
// has no weight as typed ("25kg", "1e400").
struct NotANumberWeight {
    std::uint32_t row = 0;
    std::string text;
    // Where ParseReal stopped (1-based byte); 0 when it read the whole text
    // but the value is infinite or beyond the double range.
    std::int32_t errorPos = 0;
    bool outOfRange = false;  // beyond the double range or infinite ("1e400", "1e5120")
};

// A row whose ID an earlier row already bears: every draw of it showed and
// counted the earlier row, so its own weight was never counted.
struct RepeatedIdRow {
    std::uint32_t row = 0;
    std::uint32_t countedRow = 0;
};

struct BalanceFigures {
    double tolerance = 0;
    core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups;
    std::vector<GroupFigures> groups;            // groups 1 .. G
    std::vector<NeighbourDeviation> neighbours;  // G - 1 pairs
    LargestDifference largest;
    std::vector<PartlyReadWeight> partlyRead;  // in roster order; counted rows only; none when decimals are counted
    std::vector<RepeatedIdRow> repeatedIds;    // in roster order
    // Which reading of the weights the balance test counted.
    core::WeightReading reading = core::WeightReading::kWholeNumber;
    // Counted rows without a weight as typed, in roster order.
    std::vector<NotANumberWeight> notNumbers;
    // The most digits typed after the point among the weights as typed (0 to
    // 6): sums and extremes of the weights as typed read best with as many.
    int typedDecimals = 0;
};

// The figures of a run's outcome, in time linear in subjects and groups.
// Never throws for an outcome a run produced; zero sums are reported through
// DeviationKind instead of raising. Throws std::invalid_argument for an
// outcome no run can produce (picks or rows out of range, more groups than
// subjects, decimals counted although a counted weight or a sum is beyond the
// double range).
BalanceFigures ComputeFigures(const core::GroupingOutcome& outcome);

}  // namespace balance

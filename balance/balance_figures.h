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

// One group's members and the statistics of the weights counted for them.
struct GroupFigures {
    std::int32_t group = 0;  // from 1
    // The roster rows drawn into the group, in dealing order, and the row whose
    // texts and weight were shown and counted for each (differs only for an ID
    // that an earlier row also bears).
    std::vector<std::uint32_t> drawnRows;
    std::vector<std::uint32_t> countedRows;
    std::int64_t memberCount = 0;
    // Added in dealing order with core::AddWeight: extended addition, stored as
    // a double, exactly the sum the balance test saw.
    double sum = 0;
    // None for a group without members.
    std::optional<double> mean;
    std::optional<std::int32_t> minimum;
    std::optional<std::int32_t> maximum;
    // Sample standard deviation (divisor n - 1); none for fewer than two members.
    std::optional<double> standardDeviation;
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
    bool present = false;  // false with fewer than two groups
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
    std::int32_t counted = 0;   // the value the run counted
    std::int32_t errorPos = 0;  // where ParseInteger stopped (1-based byte)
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
    std::vector<GroupFigures> groups;              // groups 1 .. G
    std::vector<NeighbourDeviation> neighbours;    // G - 1 pairs
    LargestDifference largest;
    std::vector<PartlyReadWeight> partlyRead;      // in roster order; counted rows only
    std::vector<RepeatedIdRow> repeatedIds;        // in roster order
};

// The figures of a run's outcome, in time linear in subjects and groups.
// Never throws for an outcome a run produced; zero sums are reported through
// DeviationKind instead of raising. Throws std::invalid_argument for an
// outcome no run can produce (picks or rows out of range, more groups than
// subjects).
BalanceFigures ComputeFigures(const core::GroupingOutcome& outcome);

}  // namespace balance

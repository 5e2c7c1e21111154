/*
 * Turns a finished run's outcome into figures: sums and statistics for each group, deviations
 * between groups, and lists of roster rows worth pointing out. ComputeFigures drives it all and
 * calls CheckOutcome first, because the later steps use picks and counted rows directly as
 * subscripts. It then parses each counted row once, deals the picks out to the groups while adding
 * up their weights, and derives statistics and deviations from what it gathered. Working state is
 * local to the call. An outcome that fails a check ends in std::invalid_argument, also when the
 * cause was a core::RunError.
 */
#include "balance/balance_figures.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/balance_test.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace balance {

namespace {

using core::Extended;

// Has to run before anything is indexed: later code subtracts 1 from picks and counted rows and
// divides by the group count, so each of these must be at least 1.
void CheckOutcome(const core::GroupingOutcome& outcome) {
    const std::size_t subjects = outcome.roster.size();
    // The floor of 1 lets an empty roster have one group. Otherwise groups may not outnumber
    // subjects, so with one pick per subject no group stays empty.
    if (outcome.parameters.groupCount < 1 ||
        static_cast<std::size_t>(outcome.parameters.groupCount) > std::max<std::size_t>(subjects, 1) ||
        outcome.picks.size() != subjects) {
        throw std::invalid_argument("outcome: group count or picks do not fit the roster");
    }
    for (std::size_t r = 0; r < subjects; ++r) {
        // A row is counted as itself or as an earlier row, never a later one: row 5 may name rows
        // 1 to 5, but not 6.
        const std::uint32_t counted = outcome.roster[r].countedRow;
        if (counted < 1 || counted > r + 1) throw std::invalid_argument("outcome: counted row out of range");
    }
    for (std::uint32_t pick : outcome.picks) {
        if (pick < 1 || pick > subjects) throw std::invalid_argument("outcome: pick out of range");
    }
}

// What the balance test's comparison gives for a pair: a zero divisor stands
// for an infinite deviation (x / 0) or an undefined one (0 / 0), compared as such.
struct Deviation {
    DeviationKind kind;
    Extended value;
};

// Answers a zero divisor itself, so that core::PairDeviation is only asked about divisors other
// than zero. Sums 5 and 0 give infinity, 0 and 0 give NaN.
Deviation DeviationOf(double dividend, double divisor) {
    if (divisor == 0.0) {
        if (dividend != 0.0) return {DeviationKind::kDivisionByZero, std::numeric_limits<Extended>::infinity()};
        return {DeviationKind::kUndefined, std::numeric_limits<Extended>::quiet_NaN()};
    }
    return {DeviationKind::kValue, core::PairDeviation(dividend, divisor)};
}

// Fills everything but the sum, which the caller sets from the run's own addition. Weights 20, 22
// and 24 have mean 22 and squares 4 + 0 + 4 = 8, so the standard deviation is sqrt(8 / 2) = 2.
void AddStatistics(GroupFigures& figures, const std::vector<std::int32_t>& weights) {
    const auto n = static_cast<std::int64_t>(weights.size());
    figures.memberCount = n;
    if (n == 0) return;
    std::int64_t exactSum = 0;  // at most 2^31 members of at most 2^31: fits
    std::int32_t low = weights[0], high = weights[0];
    for (std::int32_t w : weights) {
        exactSum += w;
        low = std::min(low, w);
        high = std::max(high, w);
    }
    const Extended mean = static_cast<Extended>(exactSum) / static_cast<Extended>(n);
    figures.mean = static_cast<double>(mean);
    figures.minimum = low;
    figures.maximum = high;
    // A single member has a mean and extremes but no spread; going on would divide by n - 1 = 0.
    if (n < 2) return;
    Extended squares = 0;  // two passes: no cancellation of large sums
    for (std::int32_t w : weights) {
        // Uses the extended mean, not the copy already rounded to double for the figures.
        const Extended d = static_cast<Extended>(w) - mean;
        squares += d * d;
    }
    figures.standardDeviation = static_cast<double>(std::sqrt(squares / static_cast<Extended>(n - 1)));
}

// Statistics of finite weights with the sum the run's addition gives.
WeightFigures StatisticsOf(const std::vector<double>& values, double sum) {
    WeightFigures figures;
    figures.count = static_cast<std::int64_t>(values.size());
    // The sum is handed in, not recomputed: the run rounds to double after each addition, so its
    // sum can differ in the last digits from the extended total used for the mean below.
    figures.sum = sum;
    if (values.empty()) return figures;
    Extended exact = 0;  // for the mean: no rounding to double on the way
    double low = values[0], high = values[0];
    for (double v : values) {
        exact += v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const Extended mean = exact / static_cast<Extended>(values.size());
    figures.mean = static_cast<double>(mean);
    figures.minimum = low;
    figures.maximum = high;
    if (values.size() < 2) return figures;
    Extended squares = 0;
    for (double v : values) {
        const Extended d = static_cast<Extended>(v) - mean;
        squares += d * d;
    }
    figures.standardDeviation = static_cast<double>(std::sqrt(squares / static_cast<Extended>(values.size() - 1)));
    return figures;
}

// A weight text's decimal reading when it reads whole as a finite number.
struct TypedReading {
    // Set only when the text was read to its end and the value is finite; the other two fields say
    // why it is missing.
    std::optional<double> value;
    std::int32_t errorPos = 0;
    bool outOfRange = false;
};

// Never lets a RunError out: a text without a decimal reading is something to report here, not a
// reason to give up the figures.
TypedReading ReadTyped(const std::string& text) {
    TypedReading typed;
    try {
        const core::RealReading reading = core::ParseReal(text);
        // Taken over before the range test, so a stop position is kept even for a value that turns
        // out not to be finite. If ParseReal throws, it stays 0.
        typed.errorPos = reading.errorPos;
        if (!std::isfinite(reading.value))
            typed.outOfRange = true;
        else if (reading.errorPos == 0)
            typed.value = reading.value;
    } catch (const core::RunError&) {
        typed.outOfRange = true;
    }
    return typed;
}

// Digits after the point of a decimal text ("20.50" has 2, "2.05e1" 2, "21" 0).
int DecimalsTyped(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    int digits = 0;
    // Stops at the first character that is not a digit, which keeps the digits of an exponent out
    // of the count.
    for (std::size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    return digits;
}

// The decimal reading a run that counts decimals gave a counted weight: such a
// run refuses a weight beyond the range or not read whole, so its outcome
// never holds one.
double CountedDecimal(const std::string& text) {
    try {
        const core::RealReading reading = core::ParseReal(text);
        if (std::isfinite(reading.value) && reading.errorPos == 0) return reading.value;
    } catch (const core::RunError&) {}
    // Reached from a caught RunError as well as from a reading that is infinite or stops early, so
    // the caller sees one kind of exception for all three.
    throw std::invalid_argument("outcome: a weight counted as a decimal is not a number within the double range");
}

// Translates the overflow error of the run's own addition. The sum of the weights as typed does
// not pass through here, as it may become infinite.
double AddCountedDecimal(double sum, double weight) {
    try {
        return core::AddDecimalWeight(sum, weight);
    } catch (const core::RunError&) {
        throw std::invalid_argument("outcome: a decimal sum is beyond the double range");
    }
}

// Zero sums are sorted out first, because a zero divisor gives no ordinary quotient to rank. Sums
// 0, 5, 0 yield group 2 over group 1 as a division by zero.
LargestDifference Largest(const std::vector<double>& sums, double tolerance) {
    LargestDifference largest;
    if (sums.size() < 2) return largest;
    largest.present = true;
    std::int64_t zero = -1, nonZero = -1;
    for (std::size_t g = 0; g < sums.size(); ++g) {
        if (sums[g] == 0.0) {
            if (zero < 0) zero = static_cast<std::int64_t>(g);
        } else if (nonZero < 0) {
            nonZero = static_cast<std::int64_t>(g);
        }
    }
    std::int64_t dividend, divisor;
    Deviation d;
    if (zero >= 0) {
        divisor = zero;
        // Without a nonzero sum every group is at 0, so the pair becomes group 2 over group 1 and
        // the deviation is undefined.
        dividend = nonZero >= 0 ? nonZero : (zero == 0 ? 1 : 0);
        d = DeviationOf(sums[static_cast<std::size_t>(dividend)], 0.0);
    } else {
        const core::GroupPairDeviation widest = core::FindWidestPair(sums);
        dividend = widest.dividendGroup;
        divisor = widest.divisorGroup;
        d = {DeviationKind::kValue, widest.deviation};
    }
    largest.largerGroup = static_cast<std::int32_t>(dividend + 1);
    largest.smallerGroup = static_cast<std::int32_t>(divisor + 1);
    largest.kind = d.kind;
    largest.deviation = d.value;
    // Infinity exceeds any finite tolerance, while NaN compares false, so groups that all sum to 0
    // are not flagged.
    largest.exceedsTolerance = d.value > static_cast<Extended>(tolerance);
    largest.exceedsAlthoughPassed = largest.exceedsTolerance;  // the outcome is of a passing run
    return largest;
}

}  // namespace

BalanceFigures ComputeFigures(const core::GroupingOutcome& outcome) {
    CheckOutcome(outcome);
    BalanceFigures figures;
    figures.tolerance = outcome.parameters.tolerance;
    figures.rule = outcome.parameters.rule;
    const auto groupCount = static_cast<std::size_t>(outcome.parameters.groupCount);
    const std::size_t placements = outcome.picks.size();
    figures.groups.resize(groupCount);
    std::vector<std::vector<std::int32_t>> weights(groupCount);
    for (std::size_t g = 0; g < groupCount; ++g) {
        GroupFigures& group = figures.groups[g];
        group.group = static_cast<std::int32_t>(g + 1);
        // The first placements % groupCount groups get one member more, as dealing in turn leaves
        // it: 8 placements in 3 groups make 3, 3 and 2.
        const std::size_t members = placements / groupCount + (g < placements % groupCount ? 1 : 0);
        group.drawnRows.reserve(members);
        group.countedRows.reserve(members);
        weights[g].reserve(members);
    }
    const bool decimal = outcome.parameters.weights == core::WeightReading::kDecimal;
    figures.reading = outcome.parameters.weights;
    // Each counted row's readings once, not once per placement.
    std::vector<TypedReading> typedOfRow(outcome.roster.size());
    std::vector<double> decimalOfRow(decimal ? outcome.roster.size() : 0);
    for (std::size_t r = 0; r < outcome.roster.size(); ++r) {
        // Rows counted as an earlier row keep an empty reading. The placements look up readings by
        // counted row, and the last loop skips repeated rows before it looks at theirs.
        if (outcome.roster[r].countedRow != r + 1) continue;
        typedOfRow[r] = ReadTyped(outcome.roster[r].texts.weight);
        if (typedOfRow[r].value) {
            // Capped at 6, so one weight typed with 9 decimals does not stretch the display beyond
            // that.
            figures.typedDecimals =
                std::max(figures.typedDecimals, std::min(6, DecimalsTyped(outcome.roster[r].texts.weight)));
        }
        if (decimal) decimalOfRow[r] = CountedDecimal(outcome.roster[r].texts.weight);
    }
    std::vector<double> sums(groupCount, 0.0);    // whole-number readings
    std::vector<double> tested(groupCount, 0.0);  // what the test compared
    std::vector<double> typedSums(groupCount, 0.0);
    std::vector<std::vector<double>> testedValues(groupCount), typedValues(groupCount);
    for (std::size_t g = 0; g < groupCount; ++g) {
        testedValues[g].reserve(weights[g].capacity());
        typedValues[g].reserve(weights[g].capacity());
        figures.groups[g].typedValues.reserve(weights[g].capacity());
    }
    for (std::size_t n = 0; n < placements; ++n) {
        // Picks are dealt round the groups in turn: with 3 groups, picks 0 to 4 go to groups 1, 2,
        // 3, 1, 2. CountStrata uses the same rule, so the two must change together.
        const std::size_t g = n % groupCount;
        const std::uint32_t drawn = outcome.picks[n];
        // The drawn row says who was placed, the counted row whose weight applies. They differ
        // only for a repeated ID, and both are kept.
        const std::uint32_t counted = outcome.roster[drawn - 1].countedRow;
        const std::int32_t weight = outcome.roster[counted - 1].weight;
        figures.groups[g].drawnRows.push_back(drawn);
        figures.groups[g].countedRows.push_back(counted);
        weights[g].push_back(weight);
        sums[g] = core::AddWeight(sums[g], weight);  // as the run added them: dealing order
        if (decimal) {
            const double value = decimalOfRow[counted - 1];
            testedValues[g].push_back(value);
            tested[g] = AddCountedDecimal(tested[g], value);
        } else {
            testedValues[g].push_back(weight);
            // Counting whole numbers, the test's sum is the one just updated, so this must follow
            // AddWeight.
            tested[g] = sums[g];
        }
        const std::optional<double>& typed = typedOfRow[counted - 1].value;
        // The NaN keeps this list in step with drawnRows, entry by entry. The statistics use the
        // separate list filled below, which holds finite values only.
        figures.groups[g].typedValues.push_back(typed.value_or(std::numeric_limits<double>::quiet_NaN()));
        if (typed) {
            typedValues[g].push_back(*typed);
            // The run's addition, without its error: a typed sum may leave the range.
            typedSums[g] = static_cast<double>(static_cast<Extended>(typedSums[g]) + static_cast<Extended>(*typed));
        }
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        figures.groups[g].sum = sums[g];
        AddStatistics(figures.groups[g], weights[g]);
        figures.groups[g].tested = StatisticsOf(testedValues[g], tested[g]);
        figures.groups[g].typed = StatisticsOf(typedValues[g], typedSums[g]);
    }
    // Must come after the loop above, which still needs both the whole-number sums and the tested
    // ones.
    sums = std::move(tested);  // the deviations are those the test computed

    const Extended limit = outcome.parameters.tolerance;
    // Written as g + 1 < groupCount so that a single group simply gives no pairs.
    for (std::size_t g = 0; g + 1 < groupCount; ++g) {
        // The order matters: sums 100 and 80 give |1 - 100 / 80| = 0.25, the reverse would give
        // 0.2.
        const Deviation d = DeviationOf(sums[g], sums[g + 1]);
        figures.neighbours.push_back(
            {static_cast<std::int32_t>(g + 1), static_cast<std::int32_t>(g + 2), d.kind, d.value, d.value > limit});
    }
    figures.largest = Largest(sums, outcome.parameters.tolerance);

    for (std::size_t r = 0; r < outcome.roster.size(); ++r) {
        const core::RosterRowReading& row = outcome.roster[r];
        const auto number = static_cast<std::uint32_t>(r + 1);
        // Leaving here also keeps a repeated row out of notNumbers, where its empty reading would
        // otherwise put it.
        if (row.countedRow != number) {
            figures.repeatedIds.push_back({number, row.countedRow});
            continue;
        }
        const TypedReading& typed = typedOfRow[r];
        // Counting decimals, every counted weight was read whole (CountedDecimal).
        if (!decimal && row.weightErrorPos != 0) {
            figures.partlyRead.push_back(
                {number, row.texts.weight, row.weight, row.weightErrorPos, static_cast<double>(row.weight)});
        }
        // Independent of the list above: when whole numbers are counted, a row can appear in both.
        if (!typed.value) figures.notNumbers.push_back({number, row.texts.weight, typed.errorPos, typed.outOfRange});
    }
    return figures;
}

}  // namespace balance

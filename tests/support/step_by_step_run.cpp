#include "tests/support/step_by_step_run.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "core/extended.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace testing_support {

namespace {

using core::Extended;

// Sums past this many groups would need 2^31 bytes or more.
constexpr std::int32_t kGroupCountLimit = 268435456;

// Row of the first roster subject whose ID equals `id`, searched from row 1.
std::int32_t FindRosterRow(const core::Roster& roster, const std::string& id) {
    const std::int32_t rowCount = roster.RowCount();
    for (std::int32_t row = 1; row < rowCount; ++row) {
        if (core::TextsEqual(roster.Cell(0, row), id)) return row;
    }
    return rowCount;  // cannot happen: every pool text comes from the roster
}

void FillPool(std::vector<std::string>& pool, const core::Roster& roster) {
    for (std::size_t slot = 1; slot < pool.size(); ++slot) {
        pool[slot] = roster.Cell(0, static_cast<std::int32_t>(slot));
    }
}

// |1 - S[p] / S[p+1]| for every neighbouring pair, in extended precision. The
// division is left to the hardware and its exception flags decide the error,
// so this does not share the core's explicit zero test.
bool NeighboursBalanced(const std::vector<double>& sums, double tolerance) {
    for (std::size_t p = 0; p + 1 < sums.size(); ++p) {
        std::feclearexcept(FE_ALL_EXCEPT);
        // volatile: the division must happen before the flags are read.
        volatile Extended quotient = static_cast<Extended>(sums[p]) / static_cast<Extended>(sums[p + 1]);
        const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID);
        if (raised & FE_INVALID) throw core::RunError(core::kInvalidFloatOperation);
        if (raised & FE_DIVBYZERO) throw core::RunError(core::kFloatDivideByZero);
        const Extended deviation = std::fabs(1.0L - quotient);
        if (deviation > static_cast<Extended>(tolerance)) return false;
    }
    return true;
}

// A weight's decimal reading added to a sum in extended precision and stored
// back as a double; the store's overflow flag decides the error.
double AddDecimal(double sum, double weight) {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double stored = static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(weight));
    if (std::fetestexcept(FE_OVERFLOW)) throw core::RunError(core::kFloatOverflow);
    return stored;
}

void RunSteps(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
              const core::Roster& roster, core::ResultTable& result, const core::RunSinks& sinks,
              core::RandomSource& random, core::WeightReading weights) {
    const bool decimal = weights == core::WeightReading::kDecimal;
    // 1. Inputs, in this order.
    const double tolerance = core::ParseReal(toleranceText).value;
    const std::int32_t total = core::ParseInteger(totalText).value;
    const std::int32_t groupCount = core::ParseInteger(groupCountText).value;

    // 2. Group sums, one per group.
    if (groupCount < 0 || groupCount >= kGroupCountLimit) throw core::RunError(core::kRangeCheckError);
    std::vector<double> sums(static_cast<std::size_t>(groupCount));
    std::int32_t failures = 0;

    // 3. Group count present.
    if (groupCount == 0) {
        sinks.message(core::kMsgEnterGroupCount);
        return;
    }
    // 4. Clear the sums.
    std::fill(sums.begin(), sums.end(), 0.0);

    // 5. Divisibility.
    if (total % groupCount != 0) {
        sinks.message(core::kMsgTotalNotMultiple);
        return;
    }
    // 6. Result columns; at least one, and a quotient of 2147483647 saturates.
    const std::int64_t columns = std::int64_t{total / groupCount} + 1;
    result.SetColCount(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(columns, 1, std::numeric_limits<std::int32_t>::max())));

    // 7. Every roster row has an ID and a weight.
    const std::int32_t rowCount = roster.RowCount();
    for (std::int32_t row = 1; row < rowCount; ++row) {
        if (core::TrimBlanks(roster.Cell(0, row)).empty()) {
            sinks.message(core::kMsgEmptyId);
            sinks.selectRosterRow(row);
            return;
        }
        if (core::TrimBlanks(roster.Cell(1, row)).empty()) {
            sinks.message(core::kMsgEmptyWeight);
            sinks.selectRosterRow(row);
            return;
        }
    }

    // Counting decimals: every weight a draw can count must be a number read
    // whole and a finite double, before anything is drawn.
    if (decimal) {
        for (std::int32_t row = 1; row < rowCount; ++row) {
            if (FindRosterRow(roster, roster.Cell(0, row)) != row) continue;  // never counted
            const core::RealReading reading = core::ParseReal(roster.Cell(1, row));
            if (!std::isfinite(reading.value)) throw core::RunError(core::kFloatOverflow);
            if (reading.errorPos != 0) {
                sinks.message(core::NotADecimalWeightMessage(row));
                sinks.selectRosterRow(row);
                return;
            }
        }
    }

    // 8. The pool: slot 0 reserved, slot s holds the ID of roster row s.
    const std::int32_t fullPool = std::max(rowCount, 1);
    std::vector<std::string> pool(static_cast<std::size_t>(fullPool));
    FillPool(pool, roster);
    std::int32_t poolSize = fullPool;

    for (;;) {
        // 9. One attempt. A roster without subjects completes it at once
        // (otherwise only the reserved slot could ever be drawn).
        std::int32_t column = 1;
        bool complete = poolSize <= 1;
        while (!complete) {
            std::int32_t group = 1;
            while (group <= groupCount) {
                const auto slot = static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(poolSize)));
                if (slot == 0) continue;  // reserved: the same group draws again
                const std::int32_t row = FindRosterRow(roster, pool[static_cast<std::size_t>(slot)]);
                result.SetCell(column, 3 * (group - 1) + 1, roster.Cell(0, row));
                const std::string weightText = roster.Cell(1, row);
                result.SetCell(column, 3 * (group - 1) + 2, weightText);
                double& sum = sums[static_cast<std::size_t>(group - 1)];
                if (decimal) {
                    sum = AddDecimal(sum, core::ParseReal(weightText).value);
                } else {
                    sum = static_cast<double>(static_cast<Extended>(sum) +
                                              static_cast<Extended>(core::ParseInteger(weightText).value));
                }
                for (std::int32_t s = slot; s + 1 < poolSize; ++s) {
                    pool[static_cast<std::size_t>(s)] = pool[static_cast<std::size_t>(s + 1)];
                }
                --poolSize;
                if (poolSize <= 1) {
                    complete = true;
                    break;
                }
                ++group;
            }
            ++column;
        }

        // 10. Judge the attempt.
        const bool passed = NeighboursBalanced(sums, tolerance);
        if (!passed) {
            std::fill(sums.begin(), sums.end(), 0.0);
            ++failures;
            poolSize = fullPool;
            FillPool(pool, roster);
        }
        if (failures == 0) failures = 1;
        sinks.progress("第" + core::FormatInteger(failures) + "次分组");
        if (failures > core::kMaxFailedAttempts) {
            sinks.message(core::kMsgTooManyAttempts);
            return;
        }
        if (passed) return;
    }
}

}  // namespace

void StepByStepGroupingRun(const std::string& toleranceText, const std::string& totalText,
                           const std::string& groupCountText, const core::Roster& roster, core::ResultTable& result,
                           const core::RunSinks& sinks, core::RandomSource& random) {
    StepByStepGroupingRunCounting(toleranceText, totalText, groupCountText, roster, result, sinks, random,
                                  core::WeightReading::kWholeNumber);
}

void StepByStepGroupingRunCounting(const std::string& toleranceText, const std::string& totalText,
                                   const std::string& groupCountText, const core::Roster& roster,
                                   core::ResultTable& result, const core::RunSinks& sinks, core::RandomSource& random,
                                   core::WeightReading weights) {
    try {
        RunSteps(toleranceText, totalText, groupCountText, roster, result, sinks, random, weights);
    } catch (const std::bad_alloc&) {
        throw core::RunError(core::kOutOfMemory);
    }
}

}  // namespace testing_support

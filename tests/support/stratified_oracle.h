/*
 * Replays a designed grouping run from its typed texts to its filled table. The inputs are parsed
 * and checked in a fixed order, and the first objection ends the run with a message or an
 * exception. What passes becomes one list of values per roster row and one list of rows per
 * stratum. An attempt loop then deals the subjects, writes the table, adds the sums and tests them
 * until an attempt passes or too many have failed. The order of checks, draws and additions is
 * part of the result, because the core is compared with it.
 */
#pragma once

// The run with a design written out step by step, as plainly as it can be
// said: pools of ID texts with a reserved slot 0, a linear search for the
// first row with the drawn ID, texts erased from the pool, sums added in
// extended precision as each subject is drawn, and every test computed by
// its definition. The core is held equal to it (the tests and the grouping
// run's fuzz target). Seeds from the operating system are not modelled.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/design.h"
#include "core/design_messages.h"
#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/run_error.h"

namespace testing_support {

// `s` holds the first groups' sums; the groups after them up to `groups`
// received no subject and count 0 (kept out of memory: a group count may be
// far larger than the roster).
inline bool OracleNeighbouringTest(const std::vector<double>& s, std::int64_t groups, double tolerance) {
    // A group past the end of `s` reads as 0, so `groups` may exceed the stored sums without any
    // padding.
    auto at = [&](std::int64_t g) {
        return g < static_cast<std::int64_t>(s.size()) ? s[static_cast<std::size_t>(g)] : 0.0;
    };
    // With fewer than two groups there is no pair, and the test passes.
    for (std::int64_t p = 0; p + 1 < groups; ++p) {
        // The zero divisor is caught before the division, which would otherwise quietly give
        // infinity or NaN: 5 before 0 is a division by zero, 0 before 0 an invalid operation.
        if (at(p + 1) == 0.0)
            throw core::RunError(at(p) != 0.0 ? core::kFloatDivideByZero : core::kInvalidFloatOperation);
        // The earlier sum is divided by the later one, so direction matters: 610 then 590 gives
        // 0.0339, while 590 then 610 gives 0.0328.
        const long double d = std::fabs(1.0L - static_cast<long double>(at(p)) / static_cast<long double>(at(p + 1)));
        // A difference equal to the tolerance passes. The first pair outside it ends the test, so
        // a zero sum further on is then not reached and raises nothing.
        if (d > static_cast<long double>(tolerance)) return false;
    }
    return true;
}

inline bool OracleTest(core::BalanceRule rule, const std::vector<double>& s, std::int64_t groups, double tolerance) {
    if (rule == core::BalanceRule::kEveryPair) return core::PassesEveryPairTestByDefinition(s, groups, tolerance);
    return OracleNeighbouringTest(s, groups, tolerance);
}

// Drives the run on `roster` as the core would, through the same sinks and table.
inline void OracleDesignedRun(const std::string& toleranceText, const std::string& totalText,
                              const std::string& groupCountText, const core::Roster& roster, core::ResultTable& table,
                              const core::RunSinks& sinks, core::RandomSource& random, const core::Design& design,
                              core::BalanceRule rule) {
    using core::ColumnRole;
    const double tolerance = core::ParseReal(toleranceText).value;
    std::vector<double> tolerances{tolerance};
    // Index 0 is the weight's tolerance and the measures follow in column order. The lists in
    // `values` are filled in the same order, so one index q serves both.
    for (const auto& c : design.columns) {
        if (c.role == ColumnRole::kMeasure) tolerances.push_back(core::ParseReal(c.toleranceText).value);
    }
    const std::int32_t total = core::ParseInteger(totalText).value;
    const std::int32_t groups = core::ParseInteger(groupCountText).value;
    // A negative count is an error while 0 gets a message, and both are settled before the
    // remainder below, which needs a divisor other than 0.
    if (groups < 0 || groups >= 268435456) throw core::RunError(core::kRangeCheckError);
    if (groups == 0) return sinks.message(core::kMsgEnterGroupCount);
    if (total % groups != 0) return sinks.message(core::kMsgTotalNotMultiple);
    // Column 0 is left free of subjects: 6 in 2 groups need 3 + 1 = 4 columns. The lower bound of
    // 1 covers a negative total.
    table.SetColCount(std::max(1, total / groups + 1));
    const std::int32_t rows = roster.RowCount();
    for (std::int32_t r = 1; r < rows; ++r) {
        // The comma runs the message first and the row selection after it.
        if (core::IsBlank(roster.Cell(0, r))) return sinks.message(core::kMsgEmptyId), sinks.selectRosterRow(r);
        if (core::IsBlank(roster.Cell(1, r))) return sinks.message(core::kMsgEmptyWeight), sinks.selectRosterRow(r);
    }
    if (design.weights == core::WeightReading::kDecimal) {  // every counted weight, before any draw
        for (std::int32_t r = 1; r < rows; ++r) {
            // The search ends at row r at the latest, since a row matches itself.
            std::int32_t first = 1;
            while (!core::TextsEqual(roster.Cell(0, first), roster.Cell(0, r))) ++first;
            // A later row with a repeated ID is skipped because the draw looks up the first row
            // with that ID, so the later weight is never added.
            if (first != r) continue;
            const auto reading = core::ParseReal(roster.Cell(1, r));
            // Overflow is tested before the error position, so a reading that is both infinite and
            // incomplete raises the error instead of the message.
            if (!std::isfinite(reading.value)) throw core::RunError(core::kFloatOverflow);
            if (reading.errorPos != 0)
                return sinks.message(core::NotADecimalWeightMessage(r)), sinks.selectRosterRow(r);
        }
    }
    // Every value of row r: the weight, then the measures in column order.
    std::vector<std::vector<double>> values(static_cast<std::size_t>(std::max(rows, 1)));
    // `strata[s]` is a key and `members[s]` holds the rows that share it; the two grow together.
    std::vector<std::vector<std::string>> strata;
    std::vector<std::vector<std::int32_t>> members;
    bool anyStratum = false;
    for (const auto& c : design.columns) anyStratum |= c.role == ColumnRole::kStratum;
    for (std::int32_t r = 1; r < rows; ++r) {
        const std::string weight = roster.Cell(1, r);
        values[static_cast<std::size_t>(r)].push_back(design.weights == core::WeightReading::kDecimal
                                                          ? core::ParseReal(weight).value
                                                          : core::ParseInteger(weight).value);
    }
    for (std::int32_t r = 1; r < rows; ++r) {
        std::vector<std::string> key;
        for (std::size_t i = 0; i < design.columns.size(); ++i) {
            const auto& c = design.columns[i];
            // Design columns start at roster column 2, after the ID and the weight.
            const std::string text = roster.Cell(static_cast<std::int32_t>(2 + i), r);
            const std::string name = core::ColumnName(c.caption, 2 + i);
            if (c.role == ColumnRole::kStratum) {
                if (core::IsBlank(text))
                    return sinks.message(core::EmptyStratumCellMessage(r, name)), sinks.selectRosterRow(r);
                key.push_back(core::TrimBlanks(text));
            } else if (c.role == ColumnRole::kMeasure) {
                bool digit = false;
                if (c.reading == core::WeightReading::kWholeNumber) {
                    const auto reading = core::ParseInteger(text);
                    // `errorPos` counts from 1, so an error at 3 in a four-byte text means the
                    // first 2 bytes were read. A partly read whole number is kept as long as that
                    // part holds a digit, hexadecimal ones included.
                    const std::size_t accepted =
                        reading.errorPos == 0
                            ? text.size()
                            : std::min<std::size_t>(text.size(), static_cast<std::size_t>(reading.errorPos - 1));
                    for (std::size_t b = 0; b < accepted; ++b)
                        digit |= std::isxdigit(static_cast<unsigned char>(text[b])) != 0;
                    if (!digit) return sinks.message(core::MeasureNotANumberMessage(r, name)), sinks.selectRosterRow(r);
                    values[static_cast<std::size_t>(r)].push_back(reading.value);
                } else {
                    const auto reading = core::ParseReal(text);
                    if (!std::isfinite(reading.value)) throw core::RunError(core::kFloatOverflow);
                    // A decimal measure must be read to its end; whether a digit was read before
                    // the error only chooses the message.
                    if (reading.errorPos != 0) {
                        const std::size_t accepted =
                            std::min<std::size_t>(text.size(), static_cast<std::size_t>(reading.errorPos - 1));
                        for (std::size_t b = 0; b < accepted; ++b) digit |= text[b] >= '0' && text[b] <= '9';
                        sinks.message(digit ? core::MeasureNotCompleteMessage(r, name)
                                            : core::MeasureNotANumberMessage(r, name));
                        return sinks.selectRosterRow(r);
                    }
                    values[static_cast<std::size_t>(r)].push_back(reading.value);
                }
            }
        }
        std::size_t s = 0;
        while (s < strata.size() && strata[s] != key) ++s;
        // Strata are kept in order of first appearance, which is also the order of drawing.
        // Without stratum columns the keys are all empty, so a single entry collects every row.
        if (s == strata.size() || !anyStratum) {
            if (s == strata.size()) {
                strata.push_back(key);
                members.emplace_back();
            }
        }
        members[anyStratum ? s : 0].push_back(r);
    }
    if (anyStratum) {
        for (std::size_t s = 0; s < strata.size(); ++s) {
            if (members[s].size() % static_cast<std::size_t>(groups) != 0) {
                return sinks.message(
                    core::StratumNotDivisibleMessage(strata[s], static_cast<std::uint32_t>(members[s].size())));
            }
        }
    }
    // The seed is set once, after the checks and outside the loop, so a further attempt draws on
    // from where the last one stopped.
    if (design.seed.source == core::SeedSource::kTyped) random.SetSeed(design.seed.typed);

    const std::size_t quantities = tolerances.size();
    const bool within = design.balanceWithinStrata && anyStratum;
    std::int32_t failures = 0;
    for (;;) {
        std::size_t subjects = 0;
        for (const auto& m : members) subjects += m.size();
        // Subjects are dealt round the groups in turn, so with 3 subjects and 10 groups the groups
        // after the third stay empty.
        const std::size_t stored = std::min(static_cast<std::size_t>(groups), subjects);
        std::vector<std::vector<double>> sums(quantities, std::vector<double>(stored, 0.0));
        std::vector<std::vector<std::vector<double>>> strataSums(
            within ? members.size() : 0,
            std::vector<std::vector<double>>(quantities, std::vector<double>(static_cast<std::size_t>(groups), 0.0)));
        // Group and column run on from one stratum to the next. The divisibility check makes a
        // stratum end on a full column, so the next begins at group 0 again.
        std::int32_t group = 0;
        std::int32_t column = 1;
        for (std::size_t s = 0; s < members.size(); ++s) {
            std::vector<std::string> pool{""};  // slot 0: reserved
            for (const std::int32_t r : members[s]) pool.push_back(roster.Cell(0, r));
            while (pool.size() > 1) {
                const std::uint32_t k = random.Below(static_cast<std::uint32_t>(pool.size()));
                // A draw of the reserved slot still uses up a random number, which shifts the
                // draws after it.
                if (k == 0) continue;
                // With a repeated ID both pool entries lead here to the first row, whose values
                // are then counted twice.
                std::int32_t j = 1;
                while (!core::TextsEqual(roster.Cell(0, j), pool[k])) ++j;
                // A group takes three table rows, the ID in the second and the weight in the
                // third: group index 1 writes rows 4 and 5.
                table.SetCell(column, 3 * group + 1, roster.Cell(0, j));
                table.SetCell(column, 3 * group + 2, roster.Cell(1, j));
                bool overflow = false;
                for (std::size_t q = 0; q < quantities; ++q) {
                    const long double v = values[static_cast<std::size_t>(j)][q];
                    double& sum = sums[q][static_cast<std::size_t>(group)];
                    // The sum is rounded back to double after each addition, so the order of
                    // drawing can change its last digits.
                    sum = static_cast<double>(static_cast<long double>(sum) + v);
                    overflow |= std::isinf(sum);
                    if (within) {
                        double& inStratum = strataSums[s][q][static_cast<std::size_t>(group)];
                        inStratum = static_cast<double>(static_cast<long double>(inStratum) + v);
                        overflow |= std::isinf(inStratum);
                    }
                }
                pool.erase(pool.begin() + k);
                // Thrown after the subject's cells are written and its sums are updated, so the
                // table shows the subject that overflowed.
                if (overflow) throw core::RunError(core::kFloatOverflow);
                if (++group == groups) {
                    group = 0;
                    ++column;
                }
            }
        }
        bool passed = true;
        // Whole-group sums come before those within strata, and a failure skips the rest. A
        // skipped test cannot raise its zero-sum error.
        for (std::size_t q = 0; q < quantities && passed; ++q)
            passed = OracleTest(rule, sums[q], groups, tolerances[q]);
        for (std::size_t s = 0; within && s < members.size() && passed; ++s) {
            for (std::size_t q = 0; q < quantities && passed; ++q) {
                passed = OracleTest(rule, strataSums[s][q], groups, tolerances[q]);
            }
        }
        if (!passed) ++failures;
        // The number shown is that of failures, at least 1: a pass at once shows 1, and a pass
        // after 3 failures shows 3.
        sinks.progress(core::ProgressText(std::max(failures, 1)));
        if (failures > core::kMaxFailedAttempts) return sinks.message(core::kMsgTooManyAttempts);
        if (passed) return;
    }
}

}  // namespace testing_support

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/roster.h"
#include "core/run_parameters.h"

namespace core {

// One measure column as the run read it.
struct MeasureReading {
    std::size_t designColumn = 0;  // index into Design::columns; roster column 2 + designColumn
    double tolerance = 0;          // ParseReal of the column's tolerance text
    WeightReading reading = WeightReading::kDecimal;
    // By roster row - 1: the cell's text exactly as read, and what the sums
    // count for that row's own text. A drawn subject counts the value of its
    // countedRow, as its weight does.
    std::vector<std::string> texts;
    std::vector<double> values;
};

// What a run with a design leaves beside the plain outcome.
struct DesignRunRecord {
    Design design;  // as the run was given it
    SeedSource seedSource = SeedSource::kProcess;
    std::uint32_t seed = 0;  // the seed the run started from (equal to seedAtStart)
    // The strata in the order they first appear in the roster, each as the
    // trimmed texts of the stratum columns in design column order;
    // stratumOfRow[r - 1] indexes them for roster row r. Empty without stratum columns.
    std::vector<std::vector<std::string>> strata;
    std::vector<std::uint32_t> stratumOfRow;
    std::vector<MeasureReading> measures;  // in design column order
    // [design column][roster row - 1]: every design column's cell (notes
    // included) exactly as read, untrimmed.
    std::vector<std::vector<std::string>> columnTexts;
};

// After a run with a design that ended at the limit of failed attempts: the
// attempt that came closest. An attempt's distance is the largest, over every
// test it had to pass (the weight, each measure, and each stratum's sums when
// balanced within strata), of that test's largest deviation divided by its
// tolerance; a test whose tolerance is 0 or negative counts infinitely far
// when it fails. The first attempt with the smallest distance is kept.
struct ClosestAttempt {
    std::int32_t attempt = 0;  // 1-based
    double distance = 0;       // largest deviation / tolerance; 1 or less would have passed
    // [0] the weight, [1 + m] the m-th measure: the attempt's largest
    // deviation of that quantity, over all groups and (within strata) every
    // stratum: the tolerance that quantity would have needed. Infinite where
    // a group's sum was 0.
    std::vector<double> largestDeviation;
};

// One roster row as the run read it.
struct RosterRowReading {
    RosterRow texts;  // exactly as read (not trimmed)
    // ParseInteger(texts.weight) of this row's own text. errorPos != 0 means the
    // text was not read whole ("25kg" gives 25 at position 3).
    std::int32_t weight = 0;
    std::int32_t weightErrorPos = 0;
    // The first roster row (1-based) bearing exactly this ID: a draw of this
    // row shows that row's ID and weight texts and counts that row's weight.
    // Equal to this row's own number unless an earlier row has the same ID.
    std::uint32_t countedRow = 0;
};

// What a run that ended with groups leaves for the figures and the record.
//
// Only a run whose last attempt passed the balance test ends with groups. A
// run that ended with a message (an input check or the limit of failed
// attempts) or with a RunError leaves no outcome: the limit run's table shows
// an allocation that failed the test, and the user was told so.
//
// Filled once when the run ends, from data the run keeps anyway: it costs
// nothing per attempt.
struct GroupingOutcome {
    RunParameters parameters;  // the texts and their values, rule, reading, counts, seeds

    // Roster rows 1 .. R-1: roster[r - 1] is row r.
    std::vector<RosterRowReading> roster;

    // The roster row (1-based) drawn for each placement of the passing attempt,
    // in dealing order: placement n went to group n % groupCount + 1, member
    // column n / groupCount + 1. Every roster row appears exactly once; the
    // texts shown and the weight counted for it are those of its countedRow.
    std::vector<std::uint32_t> picks;

    // Set when the run was given a design that is not plain.
    std::optional<DesignRunRecord> design;
};

}  // namespace core

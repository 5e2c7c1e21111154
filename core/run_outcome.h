#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/roster.h"
#include "core/run_parameters.h"

namespace core {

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
};

}  // namespace core

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/design.h"
#include "core/random_source.h"
#include "core/result_table.h"
#include "core/roster.h"
#include "core/roster_snapshot.h"
#include "core/run_outcome.h"
#include "core/run_parameters.h"
#include "core/run_sinks.h"

namespace core {

// Dealing with a design (strata and measures):
//
// - Strata. A row's stratum is the combination of the trimmed texts of all
//   stratum columns; strata are numbered in the order they first appear in
//   the roster. Without stratum columns the whole roster is one stratum.
// - Each attempt deals the strata one after the other, in that order, each
//   from its own pool: slot 0 reserved, slots 1 .. n holding the stratum's
//   rows in roster order. Every draw is RandomBelow(pool size) from the one
//   random source; a draw of slot 0 is discarded (the same group draws
//   again), a draw of slot k takes the k-th remaining row and closes the gap.
//   Subjects go one per group in turn, group 1, 2, …, G, 1, …, continuing
//   across strata; since every stratum's size is a multiple of G, each
//   stratum starts at group 1 and fills whole member columns. So the result
//   table shows each group's members stratum by stratum, and a roster of one
//   stratum is dealt exactly as a run without a design deals it.
// - Each attempt is judged on the weight, then on each measure in column
//   order, then (balanced within strata) for each stratum in order on the
//   weight and each measure: every test is the run's balance test (the
//   chosen rule) on that quantity's group sums with its own tolerance. The
//   attempt fails at the first test that fails; a zero divisor raises its
//   error at the point the tests reach it.
// - Sums: each value is added in extended precision and stored back as a
//   double, in dealing order; a decimal sum that leaves the double range
//   raises the overflow error right after the draw that adds it.
//
// Before any draw, after the roster's ID and weight checks: the design's
// cells row by row, in column order (an empty stratum cell, or a measure
// cell that reads as nothing or, read as a decimal, not whole, ends the run
// with its message and the row selected), then the strata in order (a size
// that is not a multiple of G ends the run with its message).

// The measures' tolerances, in column order, read as the tolerance text is
// (ParseReal; its overflow error is raised here).
std::vector<double> ReadMeasureTolerances(const Design& design);

struct DesignedRunInput {
    const Design& design;
    const Roster& roster;
    const RosterSnapshot& snapshot;  // checked; decimal weights read when counted
    WeightReading weights;           // how the weight is counted
    std::int32_t groupCount;
    double tolerance;
    const std::vector<double>& measureTolerances;
    BalanceRule rule;
};

// Checks the design's cells, seeds the random source as the design says and
// makes the attempts. `outcome`, when engaged, holds the run's inputs and is
// completed when the run passes (attempts > 0); `closest`, when given, is
// filled when the run ends at the limit. Throws RunError.
void RunDesignedAttempts(const DesignedRunInput& input, ResultTable& result, const RunSinks& sinks,
                         RandomSource& random, std::optional<GroupingOutcome>& outcome,
                         std::optional<ClosestAttempt>* closest);

// Where the random source starts for a run with this seed choice; false when
// the system gave no value (kMsgNoSystemSeed has been sent).
bool StartRandomSource(const SeedChoice& seed, RandomSource& random, const RunSinks& sinks);

// The design of a recorded run, its seed typed as the seed the run started
// from: a run with it on the same inputs makes the same draws and groups.
Design ReproducingDesign(const DesignRunRecord& record);

}  // namespace core

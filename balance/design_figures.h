#pragma once

// Figures of a run made with a design: how the strata were spread over the
// groups and how balanced each further measure came out, computed from the
// run's own outcome as the weight's figures are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "balance/balance_figures.h"
#include "core/extended.h"
#include "core/run_outcome.h"

namespace balance {

// How many subjects of one stratum each group received.
struct StratumCounts {
    // The stratum columns' trimmed texts, in design column order.
    std::vector<std::string> stratum;
    std::vector<std::int64_t> perGroup;  // perGroup[g - 1] for group g
    std::int64_t total = 0;              // the stratum's subjects
};

enum class StandardisedKind : std::uint8_t {
    kValue,     // a finite number (0 when both spreads and the means are equal)
    kInfinite,  // the means differ although neither group varies
};

// The largest standardised mean difference between any two groups of one
// measure. For groups p and q with means m_p, m_q and sample variances
// v_p, v_q (divisor n - 1) of what the balance test counted:
//     d(p, q) = (m_p - m_q) / sqrt((v_p + v_q) / 2)
// the pooled standard deviation being that of two groups taken as equally
// large. 0 / 0 (equal means, neither group varies) is 0: no difference to
// speak of; x / 0 with x != 0 is infinite (StandardisedKind::kInfinite).
// The largest |d| over every pair is kept, the group with the larger mean
// first; of equal values the first pair in the order (1, 2), (1, 3), …, (2, 3), ….
struct StandardisedDifference {
    // False with fewer than two groups, or when a group has fewer than two
    // values (its sample variance is not defined).
    bool present = false;
    std::int32_t largerGroup = 0;   // from 1
    std::int32_t smallerGroup = 0;  // from 1
    StandardisedKind kind = StandardisedKind::kValue;
    double value = 0;  // |d|; +infinity for kInfinite
};

// One measure column's figures: those the figures view shows for the weight
// (sums, means, spreads and extremes per group, as counted and as typed; the
// deviations the test compared against the measure's tolerance; cells not
// read whole), and the largest standardised mean difference.
struct MeasureFigures {
    std::size_t designColumn = 0;  // index into the design's columns
    std::string caption;
    BalanceFigures figures;
    StandardisedDifference largestStandardised;
};

struct DesignFigures {
    // In the order the strata first appear in the roster; empty without
    // stratum columns.
    std::vector<StratumCounts> strata;
    std::vector<MeasureFigures> measures;  // in design column order
    // The weight's own largest standardised mean difference.
    StandardisedDifference weightStandardised;
};

// The largest standardised mean difference of the groups' figures (their
// `tested` means and standard deviations), as StandardisedDifference defines it.
StandardisedDifference LargestStandardisedDifference(const std::vector<GroupFigures>& groups);

// The figures of a designed run's outcome (outcome.design set; without it only
// weightStandardised is filled). `weightFigures` are ComputeFigures(outcome).
// Throws std::invalid_argument for an outcome no run can produce.
DesignFigures ComputeDesignFigures(const core::GroupingOutcome& outcome, const BalanceFigures& weightFigures);

// The outcome as the measure's own run would have left it: the measure's cell
// texts in place of the weights, its reading and tolerance. What
// ComputeFigures needs to give the measure the weight's figures.
core::GroupingOutcome MeasureOutcome(const core::GroupingOutcome& outcome, const core::MeasureReading& measure);

}  // namespace balance

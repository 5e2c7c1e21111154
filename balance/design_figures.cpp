/*
 * Adds what a design brings to a run's figures: subjects per stratum and group, the same balance
 * figures for each further measure, and the largest standardised mean difference.
 * ComputeDesignFigures ties these together. For a measure it has MeasureOutcome build a copy of
 * the outcome with the measure's cells in place of the weights, then sends that copy through
 * ComputeFigures, so measures and weight share one calculation. The weight's own figures must
 * already have been computed from the same outcome.
 */
#include "balance/design_figures.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/number_text.h"

namespace balance {

namespace {

using core::Extended;

// |d(p, q)| of two groups with at least two values each.
struct Standardised {
    StandardisedKind kind;
    Extended value;
};

// Both groups need a mean and a standard deviation, which LargestStandardisedDifference checks
// beforehand. Means 30 and 27 with deviations 1 and 7 pool to sqrt((1 + 49) / 2) = 5 and give 0.6.
Standardised StandardisedOf(const WeightFigures& p, const WeightFigures& q) {
    const Extended difference = std::fabs(static_cast<Extended>(*p.mean) - static_cast<Extended>(*q.mean));
    const Extended sp = *p.standardDeviation, sq = *q.standardDeviation;
    const Extended pooled = std::sqrt((sp * sp + sq * sq) / 2);
    if (pooled == 0) {
        if (difference == 0) return {StandardisedKind::kValue, 0};  // 0 / 0: the groups do not differ
        return {StandardisedKind::kInfinite, std::numeric_limits<Extended>::infinity()};
    }
    return {StandardisedKind::kValue, difference / pooled};
}

// Relies on picks and group count having passed ComputeFigures' checks, and itself checks only the
// strata. A design without strata yields an empty list.
std::vector<StratumCounts> CountStrata(const core::GroupingOutcome& outcome, const core::DesignRunRecord& design) {
    if (design.strata.empty()) return {};
    if (design.stratumOfRow.size() != outcome.roster.size()) {
        throw std::invalid_argument("outcome: strata do not cover the roster");
    }
    const auto groupCount = static_cast<std::size_t>(outcome.parameters.groupCount);
    std::vector<StratumCounts> strata(design.strata.size());
    for (std::size_t s = 0; s < strata.size(); ++s) {
        strata[s].stratum = design.strata[s];
        strata[s].perGroup.assign(groupCount, 0);
    }
    // A subject belongs to the stratum of the row drawn for it.
    for (std::size_t n = 0; n < outcome.picks.size(); ++n) {
        // Indexed by the drawn row, not the counted one, so a row with a repeated ID still counts
        // in its own stratum.
        const std::uint32_t stratum = design.stratumOfRow[outcome.picks[n] - 1];
        if (stratum >= strata.size()) throw std::invalid_argument("outcome: stratum out of range");
        ++strata[stratum].perGroup[n % groupCount];
        ++strata[stratum].total;
    }
    return strata;
}

}  // namespace

StandardisedDifference LargestStandardisedDifference(const std::vector<GroupFigures>& groups) {
    StandardisedDifference largest;
    if (groups.size() < 2) return largest;
    // One group without a spread leaves the whole result absent, rather than a maximum over the
    // remaining pairs.
    for (const GroupFigures& group : groups) {
        if (!group.tested.standardDeviation || !group.tested.mean) return largest;
    }
    largest.present = true;
    // Starts below any possible |d|, so the first pair is taken even at 0: groups that do not
    // differ at all are reported as groups 1 and 2 with value 0.
    Standardised best{StandardisedKind::kValue, -1};
    for (std::size_t p = 0; p < groups.size(); ++p) {
        for (std::size_t q = p + 1; q < groups.size(); ++q) {
            const Standardised d = StandardisedOf(groups[p].tested, groups[q].tested);
            if (d.value <= best.value) continue;  // the first of equal values stays
            best = d;
            // On equal means the group with the lower number is named first.
            const bool pLarger = *groups[p].tested.mean >= *groups[q].tested.mean;
            largest.largerGroup = static_cast<std::int32_t>((pLarger ? p : q) + 1);
            largest.smallerGroup = static_cast<std::int32_t>((pLarger ? q : p) + 1);
        }
    }
    largest.kind = best.kind;
    largest.value = static_cast<double>(best.value);
    return largest;
}

// Picks, counted rows and balance rule stay as they were, so the measure is judged on the very
// groups the run formed.
core::GroupingOutcome MeasureOutcome(const core::GroupingOutcome& outcome, const core::MeasureReading& measure) {
    if (measure.texts.size() != outcome.roster.size()) {
        throw std::invalid_argument("outcome: a measure does not cover the roster");
    }
    core::GroupingOutcome measured = outcome;
    measured.design.reset();
    measured.parameters.tolerance = measure.tolerance;
    measured.parameters.weights = measure.reading;
    for (std::size_t r = 0; r < measured.roster.size(); ++r) {
        core::RosterRowReading& row = measured.roster[r];
        row.texts.weight = measure.texts[r];
        // Needed even when the measure is counted as decimals, because ComputeFigures adds up the
        // whole-number readings in either case.
        const core::IntegerReading reading = core::ParseInteger(row.texts.weight);
        row.weight = reading.value;
        row.weightErrorPos = reading.errorPos;
    }
    return measured;
}

DesignFigures ComputeDesignFigures(const core::GroupingOutcome& outcome, const BalanceFigures& weightFigures) {
    DesignFigures figures;
    figures.weightStandardised = LargestStandardisedDifference(weightFigures.groups);
    // The weight's standardised difference is already set here, so a run without a design still
    // gets it.
    if (!outcome.design) return figures;
    const core::DesignRunRecord& design = *outcome.design;
    figures.strata = CountStrata(outcome, design);
    for (const core::MeasureReading& measure : design.measures) {
        // The caption is looked up by this index just below, hence the check first.
        if (measure.designColumn >= design.design.columns.size()) {
            throw std::invalid_argument("outcome: a measure names no design column");
        }
        MeasureFigures measured;
        measured.designColumn = measure.designColumn;
        measured.caption = design.design.columns[measure.designColumn].caption;
        measured.figures = ComputeFigures(MeasureOutcome(outcome, measure));
        measured.largestStandardised = LargestStandardisedDifference(measured.figures.groups);
        figures.measures.push_back(std::move(measured));
    }
    return figures;
}

}  // namespace balance

/*
 * Turns a run's figures from group order into the order of the groups' codes. CodedRun sorts the
 * codes, derives from them each group's new place, and passes that one table to the Reorder
 * functions, so that group figures, strata and measures all agree. The work is done on a copy, and
 * the run passed in stays as it was.
 */
#include "ui/blinding/coded_figures.h"

#include <algorithm>
#include <numeric>

#include "ui/platform/text_conversion.h"

namespace {

// The figures' groups in their new places, numbered by place.
void Reorder(balance::BalanceFigures& figures, const std::vector<std::int32_t>& placeOf) {
    std::vector<balance::GroupFigures> groups(figures.groups.size());
    for (balance::GroupFigures& group : figures.groups) {
        // Group numbers count from 1 and the table from 0: with placeOf {3, 1, 2}, group 1 moves
        // to place 3 and group 2 to place 1.
        const std::int32_t place = placeOf[static_cast<std::size_t>(group.group - 1)];
        group.group = place;
        groups[static_cast<std::size_t>(place - 1)] = std::move(group);
    }
    figures.groups = std::move(groups);
    figures.neighbours.clear();
    // Without a largest difference its group numbers mean nothing and must not be used as indexes.
    if (figures.largest.present) {
        figures.largest.largerGroup = placeOf[static_cast<std::size_t>(figures.largest.largerGroup - 1)];
        figures.largest.smallerGroup = placeOf[static_cast<std::size_t>(figures.largest.smallerGroup - 1)];
    }
}

void Reorder(balance::StandardisedDifference& difference, const std::vector<std::int32_t>& placeOf) {
    if (!difference.present) return;
    difference.largerGroup = placeOf[static_cast<std::size_t>(difference.largerGroup - 1)];
    difference.smallerGroup = placeOf[static_cast<std::size_t>(difference.smallerGroup - 1)];
}

}  // namespace

KeptRun CodedRun(const KeptRun& run, const std::vector<std::string>& codeOfGroup) {
    KeptRun coded = run;
    const std::size_t groups = run.record.figures.groups.size();
    // Codes that do not match the groups one to one cannot be placed, so the copy goes back in its
    // old order and without code names.
    if (codeOfGroup.size() != groups) return coded;
    std::vector<std::size_t> order(groups);
    std::iota(order.begin(), order.end(), 0);
    // Codes compare as text, character by character, so A10 comes before A2. For codes C, A, B the
    // order becomes 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&codeOfGroup](std::size_t a, std::size_t b) { return codeOfGroup[a] < codeOfGroup[b]; });
    std::vector<std::int32_t> placeOf(groups);
    for (std::size_t place = 0; place < groups; ++place) {
        // The inverse of order: with order 1, 2, 0 the table becomes 3, 1, 2, the place of each
        // old group.
        placeOf[order[place]] = static_cast<std::int32_t>(place + 1);
        coded.groupNames.push_back(QStringFromText(codeOfGroup[order[place]]));
    }
    Reorder(coded.record.figures, placeOf);
    balance::DesignFigures& design = coded.record.designFigures;
    for (balance::StratumCounts& stratum : design.strata) {
        // A fresh vector, since moving counts within the old one would overwrite some not yet
        // read; counts 5, 6, 7 become 6, 7, 5 with the table 3, 1, 2.
        std::vector<std::int64_t> perGroup(stratum.perGroup.size());
        for (std::size_t g = 0; g < stratum.perGroup.size() && g < groups; ++g)
            perGroup[static_cast<std::size_t>(placeOf[g] - 1)] = stratum.perGroup[g];
        stratum.perGroup = std::move(perGroup);
    }
    for (balance::MeasureFigures& measure : design.measures) {
        Reorder(measure.figures, placeOf);
        Reorder(measure.largestStandardised, placeOf);
    }
    Reorder(design.weightStandardised, placeOf);
    return coded;
}

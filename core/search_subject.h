#pragma once

#include <cstdint>
#include <vector>

#include "core/design_reading.h"
#include "core/roster_snapshot.h"
#include "core/run_parameters.h"

namespace core {

// A design's part in a search: its cells as the run read them, every
// quantity's tolerance (the weight's first, then each measure's in column
// order) and whether each stratum's per-group sums are scored as well.
struct SearchDesign {
    const DesignReading* reading = nullptr;
    std::vector<double> tolerances;
    bool withinStrata = false;
};

// What the attempts of a search need, read once: the roster as the run reads
// it, the group count and the measures with their tolerances.
struct SearchSubject {
    const RosterSnapshot* roster = nullptr;
    std::int32_t groupCount = 1;                          // at least 1
    double tolerance = 0;                                 // the weight's
    WeightReading weights = WeightReading::kWholeNumber;  // decimal: the snapshot has read them
    // Null: the whole roster is one pool and the weight the only measure.
    const SearchDesign* design = nullptr;
};

// The sizes of the pools an attempt draws from, in dealing order: each
// stratum's, or the whole roster's.
inline std::vector<std::uint32_t> PoolSizesOf(const SearchSubject& subject) {
    if (subject.design == nullptr || subject.design->reading->strata.empty()) return {subject.roster->Count()};
    std::vector<std::uint32_t> sizes;
    for (const auto& rows : subject.design->reading->rowsOfStratum)
        sizes.push_back(static_cast<std::uint32_t>(rows.size()));
    return sizes;
}

}  // namespace core

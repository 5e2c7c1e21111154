#pragma once

#include <cstdint>

#include "core/roster_snapshot.h"
#include "core/run_parameters.h"

namespace core {

// What the attempts of a search need, read once: the roster as the run reads
// it, the group count and the measures with their tolerances.
struct SearchSubject {
    const RosterSnapshot* roster = nullptr;
    std::int32_t groupCount = 1;                          // at least 1
    double tolerance = 0;                                 // the weight's
    WeightReading weights = WeightReading::kWholeNumber;  // decimal: the snapshot has read them
};

}  // namespace core

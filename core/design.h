#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_parameters.h"
#include "core/treatment_plan.h"

namespace core {

// What a roster column after the ID (column 0) and the weight (column 1) is for.
enum class ColumnRole : std::uint8_t {
    kNote,     // 备注: carried along, never read by the run
    kStratum,  // 分层: every group receives the same number of each stratum
    kMeasure,  // 均衡指标: a number each attempt must balance, beside the weight
};

struct DesignColumn {
    // The column's heading, matched (trimmed) to the roster's heading.
    std::string caption;
    ColumnRole role = ColumnRole::kNote;
    // Measure only: read exactly as the tolerance box's text is.
    std::string toleranceText;
    // Measure only: whole number (ParseInteger, as the weight) or decimal (ParseReal).
    WeightReading reading = WeightReading::kDecimal;
};

// Where the random source starts for a run.
enum class SeedSource : std::uint8_t {
    kProcess,          // the process-wide sequence, 0 at program start: the default
    kTyped,            // SeedChoice::typed
    kOperatingSystem,  // a fresh value from getrandom(2), taken when the run starts
};

struct SeedChoice {
    SeedSource source = SeedSource::kProcess;
    std::uint32_t typed = 0;  // used with kTyped only
};

struct Design {
    // Roster columns 2, 3, ... in order: columns[i] describes Roster::Cell(2 + i, row).
    std::vector<DesignColumn> columns;
    // Each stratum's per-group sums (of the weight and of every measure) must
    // pass the balance test too.
    bool balanceWithinStrata = false;
    // The weight's own reading.
    WeightReading weights = WeightReading::kWholeNumber;
    SeedChoice seed;
    // The groups' treatments, blinding and study: how the groups are named
    // and shown, never how they are dealt (IsPlain does not look at it).
    TreatmentPlan plan;

    // No stratum or measure column, whole-number weights and the process-wide
    // seed: a run with this design is exactly the run without one.
    bool IsPlain() const {
        for (const DesignColumn& column : columns) {
            if (column.role != ColumnRole::kNote) return false;
        }
        return weights == WeightReading::kWholeNumber && seed.source == SeedSource::kProcess;
    }
};

}  // namespace core

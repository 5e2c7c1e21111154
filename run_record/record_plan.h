#pragma once

// The treatment plan added to a record made without it, whatever made it
// (MakeRecord, or MakeSearchRecord for the best of a search's attempts): the
// codes drawn from the record's seed at its end, the key made, and the record
// holding what recorded_plan.h describes. For a record MakeRecord made, the
// result is MakePlannedRecord's.

#include <string>

#include "core/treatment_plan.h"
#include "run_record/planned_record.h"

namespace run_record {

// `keySalt` is used only when blinded. The plan must pass
// TreatmentPlanRefusal for the record's group count (else
// std::invalid_argument); an empty plan leaves the record as it is.
PlannedRecord AddPlan(RunRecord record, const core::TreatmentPlan& plan, const Sha256Function& sha256,
                      const std::string& keySalt);

}  // namespace run_record

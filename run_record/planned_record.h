#pragma once

// A run's record with its treatment plan (core/treatment_plan.h): the codes
// drawn after the allocation, the key made, and the record holding what
// recorded_plan.h describes.

#include <optional>
#include <string>

#include "core/blind_codes.h"
#include "core/run_outcome.h"
#include "core/treatment_plan.h"
#include "run_record/blind_key.h"
#include "run_record/recorded_run.h"

namespace run_record {

struct PlannedRecord {
    RunRecord record;
    std::optional<core::CodeAssignment> codes;  // blinded only
    std::optional<BlindKey> key;                // blinded only
};

struct PlanParts {
    std::optional<core::CodeAssignment> codes;  // blinded only
    std::optional<BlindKey> key;                // blinded only
};

// Adds a non-empty plan to a record made already (of a run or of a
// best-of search): the codes drawn from its seedAtEnd, the key made, the
// record's "allocation" and content digest. The plan must pass
// TreatmentPlanRefusal for the record's group count (else std::invalid_argument).
PlanParts AddTreatmentPlan(RunRecord& record, const core::TreatmentPlan& plan, const Sha256Function& sha256,
                           const std::string& keySalt);

// MakeRecord, then the plan: nothing more for an empty plan (the record as
// without one, byte for byte). `keySalt` is used only when blinded. The plan
// must pass TreatmentPlanRefusal for the run's group count (else
// std::invalid_argument).
PlannedRecord MakePlannedRecord(const core::GroupingOutcome& outcome, const core::TreatmentPlan& plan,
                                const RecordContext& context, const Sha256Function& sha256, const std::string& keySalt);

// The codes a blinded record's draw gives (blind_codes.h); nothing when the
// record is not blinded.
std::optional<core::CodeAssignment> RecordedCodes(const RunRecord& record);

// The plan as far as the record keeps it (no treatments when blinded).
core::TreatmentPlan RecordedTreatmentPlan(const RunRecord& record);

}  // namespace run_record

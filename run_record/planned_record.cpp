/*
 * Joins a treatment plan to a run's record and rebuilds the plan's parts from the record later.
 * AddTreatmentPlan draws the codes, makes the key from them and stores only the key's digest in
 * the record; the codes and the key go back to the caller. The draw takes just the coding, the
 * group count and a seed, all of which the record keeps, so RecordedCodes can repeat it.
 */
#include "run_record/planned_record.h"

#include <stdexcept>

#include "run_record/run_record.h"

namespace run_record {

PlanParts AddTreatmentPlan(RunRecord& record, const core::TreatmentPlan& plan, const Sha256Function& sha256,
                           const std::string& keySalt) {
    PlanParts parts;
    if (plan.IsEmpty()) return parts;
    const std::int32_t groupCount = record.parameters.groupCount;
    if (!core::TreatmentPlanRefusal(plan, groupCount).empty())
        throw std::invalid_argument("plan: does not fit the run's groups");
    RecordedPlan recorded;
    recorded.study = plan.study;
    if (plan.IsBlinded()) {
        parts.codes = core::AssignCodes(plan.coding, groupCount, record.parameters.seedAtEnd);
        // The plan is passed along because recorded.treatments stays empty on this branch.
        parts.key = MakeKey(record, *parts.codes, plan, keySalt);
        recorded.blinding = RecordedBlinding{plan.coding, parts.codes->drawSeed, KeySha256(*parts.key, sha256)};
    } else {
        recorded.treatments = plan.treatments;
    }
    record.plan = std::move(recorded);
    // Has to follow the plan's assignment: the digest is computed from the record as it stands at
    // this call.
    record.contentSha256 = ContentSha256(record, sha256);
    return parts;
}

PlannedRecord MakePlannedRecord(const core::GroupingOutcome& outcome, const core::TreatmentPlan& plan,
                                const RecordContext& context, const Sha256Function& sha256,
                                const std::string& keySalt) {
    PlannedRecord made{MakeRecord(outcome, context, sha256), std::nullopt, std::nullopt};
    PlanParts parts = AddTreatmentPlan(made.record, plan, sha256, keySalt);
    made.codes = std::move(parts.codes);
    made.key = std::move(parts.key);
    return made;
}

std::optional<core::CodeAssignment> RecordedCodes(const RunRecord& record) {
    if (!record.plan || !record.plan->blinding) return std::nullopt;
    return core::AssignCodes(record.plan->blinding->coding, record.parameters.groupCount,
                             record.plan->blinding->drawSeed);
}

core::TreatmentPlan RecordedTreatmentPlan(const RunRecord& record) {
    core::TreatmentPlan plan;
    if (!record.plan) return plan;
    plan.treatments = record.plan->treatments;
    // For an unblinded record plan.coding keeps the default of a new TreatmentPlan.
    if (record.plan->blinding) plan.coding = record.plan->blinding->coding;
    plan.study = record.plan->study;
    return plan;
}

}  // namespace run_record

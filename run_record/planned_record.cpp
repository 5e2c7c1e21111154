#include "run_record/planned_record.h"

#include <stdexcept>

#include "run_record/run_record.h"

namespace run_record {

PlannedRecord MakePlannedRecord(const core::GroupingOutcome& outcome, const core::TreatmentPlan& plan,
                                const RecordContext& context, const Sha256Function& sha256,
                                const std::string& keySalt) {
    PlannedRecord made{MakeRecord(outcome, context, sha256), std::nullopt, std::nullopt};
    if (plan.IsEmpty()) return made;
    if (!core::TreatmentPlanRefusal(plan, outcome.parameters.groupCount).empty())
        throw std::invalid_argument("plan: does not fit the run's groups");
    RecordedPlan recorded;
    recorded.study = plan.study;
    if (plan.IsBlinded()) {
        made.codes = core::AssignCodes(plan.coding, outcome.parameters.groupCount, outcome.parameters.seedAtEnd);
        made.key = MakeKey(made.record, *made.codes, plan, keySalt);
        recorded.blinding = RecordedBlinding{plan.coding, made.codes->drawSeed, KeySha256(*made.key, sha256)};
    } else {
        recorded.treatments = plan.treatments;
    }
    made.record.plan = std::move(recorded);
    made.record.contentSha256 = ContentSha256(made.record, sha256);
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
    if (record.plan->blinding) plan.coding = record.plan->blinding->coding;
    plan.study = record.plan->study;
    return plan;
}

}  // namespace run_record

/*
 * Adds a treatment plan to a finished record and renews its content digest. A plan that is not
 * blinded is stored with its treatments; a blinded one leaves only the coding, the draw seed and
 * the digest of the key, which is returned beside the record.
 */
#include "run_record/record_plan.h"

#include <stdexcept>

#include "run_record/run_record.h"

namespace run_record {

PlannedRecord AddPlan(RunRecord record, const core::TreatmentPlan& plan, const Sha256Function& sha256,
                      const std::string& keySalt) {
    PlannedRecord made{std::move(record), std::nullopt, std::nullopt};
    if (plan.IsEmpty()) return made;
    const core::RunParameters& parameters = made.record.parameters;
    if (!core::TreatmentPlanRefusal(plan, parameters.groupCount).empty())
        throw std::invalid_argument("plan: does not fit the run's groups");
    RecordedPlan recorded;
    recorded.study = plan.study;
    if (plan.IsBlinded()) {
        made.codes = core::AssignCodes(plan.coding, parameters.groupCount, parameters.seedAtEnd);
        made.key = MakeKey(made.record, *made.codes, plan, keySalt);
        recorded.blinding = RecordedBlinding{plan.coding, made.codes->drawSeed, KeySha256(*made.key, sha256)};
    } else {
        recorded.treatments = plan.treatments;
    }
    made.record.plan = std::move(recorded);
    // Must follow the assignment of the plan, because the hashed text includes it.
    made.record.contentSha256 = ContentSha256(made.record, sha256);
    return made;
}

}  // namespace run_record

#pragma once

// The treatment plan's JSON members, shared by the design file (version 2)
// and the record's "allocation" (recorded_plan.h):
//   "treatments": ["溶媒对照", …]      (texts; [] for 1组, 2组, …)
//   "study": {"name": "…", "operator": "…", "remarks": "…"}
// The design file also has "blinding": "none" | "letters" | "digits".

#include <string>
#include <vector>

#include "core/treatment_plan.h"
#include "run_record/recorded_run.h"
#include "run_record/strict_json.h"

namespace run_record::detail {

// A plan names at most this many treatments (the largest group count).
inline constexpr std::size_t kMaxTreatments = 10000;

void WriteTreatments(std::string& out, const std::vector<std::string>& treatments);
void WriteStudy(std::string& out, const core::StudyDetails& study);

// Read and checked: at most kMaxTreatments, none blank, none twice (trimmed).
std::vector<std::string> ReadTreatments(const strict_json::Reader& in, const strict_json::Value& object,
                                        const strict_json::Where& where);
core::StudyDetails ReadStudy(const strict_json::Reader& in, const strict_json::Value& object,
                             const strict_json::Where& where);
// "letters" or "digits"; "none" only where `noneAllowed`.
core::BlindCoding ReadCoding(const strict_json::Reader& in, const strict_json::Value& value,
                             const strict_json::Name& name, bool noneAllowed);

// ",\n\t\"allocation\": {…}" of a record with a plan.
void WriteRecordPlan(std::string& out, const RecordedPlan& plan);

// Reads "allocation" when the record has it and checks it against the
// members read before (the draw's seed is seedAtEnd; treatments, when
// named, one per group).
void ReadRecordPlan(const strict_json::Reader& in, const strict_json::Value& root, RunRecord& record);

}  // namespace run_record::detail

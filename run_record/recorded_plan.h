#pragma once

// What a record keeps of a run's treatment plan (core/treatment_plan.h), in
// its member "allocation", present only when the run had a plan:
//   "allocation": {
//       "treatments": ["溶媒对照", "低剂量"],   (only when not blinded; [] when unnamed)
//       "blinding": null | {"codes": "letters"|"digits", "drawSeed": N, "keySha256": "…"},
//       "study": {"name": "…", "operator": "…", "remarks": "…"}
//   }
// A blinded record holds the key's digest, never the treatments: the key
// (blind_key.h) is kept apart, and checked against the record with it.

#include <optional>
#include <string>
#include <vector>

#include "core/treatment_plan.h"

namespace run_record {

struct RecordedBlinding {
    core::BlindCoding coding = core::BlindCoding::kLetters;
    std::uint32_t drawSeed = 0;  // always the record's seedAtEnd (blind_codes.h)
    std::string keySha256;       // 64 lowercase hexadecimal digits: KeySha256 of the key
    bool operator==(const RecordedBlinding&) const = default;
};

struct RecordedPlan {
    std::vector<std::string> treatments;  // empty when blinded or left as 1组, 2组, …
    std::optional<RecordedBlinding> blinding;
    core::StudyDetails study;
    bool operator==(const RecordedPlan&) const = default;
};

}  // namespace run_record

#pragma once

// The design as JSON members, the same in the design file and in the record
// of a run made with it:
//   "columns": [{"caption": "性别", "role": "stratum"},
//               {"caption": "肿瘤体积", "role": "measure", "tolerance": "0.1", "reading": "decimal"},
//               {"caption": "笼位", "role": "note"}],
//   "balanceWithinStrata": false,
//   "weightReading": "whole-number",
//   "seed": {"source": "process"} | {"source": "typed", "value": 12345} | {"source": "operating-system"}

#include <cstddef>
#include <string>

#include "core/design.h"
#include "run_record/record_limits.h"
#include "run_record/strict_json.h"

namespace run_record::detail {

// A design holds at most this many columns (a lab's design has a handful).
inline constexpr std::size_t kMaxDesignColumns = kMaxRecordDesignColumns;

// The four members, each on its own line after `indent`, joined by ",\n",
// without a line end after the last.
void WriteDesignMembers(std::string& out, const core::Design& design, const char* indent);

// Reads the four members of `object` (the caller refuses other members) and
// checks the design: at most kMaxDesignColumns columns, each with a caption
// that is not blank and not another column's (trimmed, as headings are
// matched), a measure with a tolerance that is not blank and a reading, a
// stratum or note with neither.
core::Design ReadDesignMembers(const strict_json::Reader& in, const strict_json::Value& object,
                               const strict_json::Where& where);

// "process", "typed", "operating-system".
const char* SeedSourceName(core::SeedSource source);

}  // namespace run_record::detail

#pragma once

// The sections of a record file as ReadRecord reads them, in file order, each
// refusing with RecordError and a one-line Chinese reason that names the
// member at fault. Only the record's own reader uses them.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/run_outcome.h"
#include "run_record/recorded_run.h"
#include "run_record/strict_json.h"

namespace run_record::detail {

using strict_json::Name;
using strict_json::Quoted;
using strict_json::Value;
using strict_json::Where;

[[noreturn]] void Refuse(const std::string& message);

// How the record's refusals speak.
extern const strict_json::Voice kRecordVoice;

// Reads the record's members with the record's own limit on texts.
class RecordReader : public strict_json::Reader {
public:
    RecordReader();
};

inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// "format" (this program's record), "version", "dateTime", "programVersion", "runNumber".
void ReadHeader(const RecordReader& in, const Value& root, RunRecord& record);

// The run's parameters: the seeds, the three texts with their values, the
// rule, the weight reading (format 2 on) and the counts of attempts.
core::RunParameters ReadRunParameters(const RecordReader& in, const Value& root, std::int32_t formatVersion);

// "roster": every row with its number, refused beyond the run's limit, not
// matching the total, or not matching the record's roster digest.
void ReadRoster(const RecordReader& in, const Value& root, const Sha256Function& sha256, RunRecord& record);

// "groups": every group's members as written.
void ReadGroups(const RecordReader& in, const Value& root, RunRecord& record);

// The outcome the groups describe, once they are known to deal every roster
// row once in the run's order, showing the texts the run showed.
core::GroupingOutcome CheckedOutcome(const RunRecord& record);

// Computes the figures of the outcome into the record and compares them with
// the file's (only a file not byte for byte as written needs that). Returns
// the record's text that its content digest covers.
std::string ReadFigures(const RecordReader& in, std::string_view fileText, const Value& root,
                        const core::GroupingOutcome& outcome, RunRecord& record);

// "contentSha256", then no member this program does not know, then the
// content digest against `hashed`: last, so that the checks before name what
// an edit broke where they can.
void ReadDigests(const RecordReader& in, const Value& root, const std::string& hashed, const Sha256Function& sha256,
                 RunRecord& record);

}  // namespace run_record::detail

#pragma once

// What the record of a best-of-N search (format version 4) holds beyond a
// run's record, and how it is made, written and read:
// - the run's members as for one run, with "rule" "every-pair" (the search
//   scores every pair), "attempts" N, "failures" the attempts scoring above 1,
//   "seedAtStart" where the search starts and "seedAtEnd" the seed after the
//   N attempts; the groups are the chosen attempt's;
// - "search": {"bestAttempt": the chosen attempt counted from 1,
//   "bestSeed": the seed at its start, "bestScore": its score (exact text),
//   "withinTolerance": the attempts scoring 1 or less, "scoreHistogram": the
//   bins of core::ScoreHistogram with their counts};
// - a search made with a design also holds the design's parts of a version-3
//   record ("design", each row's "cells", "designFigures").
// Version 4 is refused by readers that stop at 3 with their own message
// ("记录的格式版本为4，本程序只能读取版本1至3。"): nothing older mistakes a
// search for a single run. Plain and designed runs keep versions 2 and 3 byte
// for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/best_of_search.h"
#include "core/extended.h"
#include "core/run_parameters.h"
#include "run_record/recorded_run.h"
#include "run_record/strict_json.h"

namespace run_record {

inline constexpr int kSearchRecordFormatVersion = 4;

// The record of a search that ended with groups within the tolerance.
RunRecord MakeSearchRecord(const core::BestOfResult& result, const RecordContext& context,
                           const Sha256Function& sha256);

// The search's result a version-4 record describes. The record must be
// consistent (as ParseRecord ensures).
core::BestOfResult SearchResultOf(const RunRecord& record);

// A score as the record writes it: the shortest decimal text that reads back
// as the same extended value ("0.0123", "1", "0").
std::string ScoreText(core::Extended score);
// The score a text written by ScoreText stands for; nothing for any other
// text and for a negative score (no attempt scores below 0).
std::optional<core::Extended> ReadScoreText(std::string_view text);

namespace detail {

// Whether the record's text holds the design's parts: every version-3 record,
// a version-4 record of a search made with a design.
bool WritesDesign(const RunRecord& record);
bool ReadsDesign(std::int32_t formatVersion, const strict_json::Value& root);

// "\"search\": {…},\n\t" after the run's "failures".
void WriteRecordSearch(std::string& out, const RecordedSearch& search);

// "attempts" (1 .. core::kMaxSearchAttempts) and "failures" (fewer than the
// attempts: the chosen one is within the tolerance) of a search's record.
void ReadSearchCounts(const strict_json::Reader& in, const strict_json::Value& root, core::RunParameters& parameters);

// "search", checked against the parameters read already and within itself:
// the chosen attempt among the N, the first one starting at the search's
// start, its score within the tolerance, the count within the tolerance
// matching the failures and the histogram, the histogram holding N scores,
// none below the chosen one's bin.
void ReadRecordSearch(const strict_json::Reader& in, const strict_json::Value& root, RunRecord& record);

// No top-level member but those of a version-4 record.
void NoOtherSearchRecordMembers(const strict_json::Reader& in, const strict_json::Value& root);

}  // namespace detail

}  // namespace run_record

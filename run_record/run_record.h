#pragma once

// The record of a run made from its outcome, the outcome read back from a
// record, and the digests a record keeps (the types: recorded_run.h).

#include <string>
#include <vector>

#include "core/roster.h"
#include "core/run_outcome.h"
#include "run_record/recorded_run.h"

namespace run_record {

// The bytes whose SHA-256 the record keeps: for every roster row in order, the
// ID text and then the weight text, each as a netstring — its byte length in
// ASCII decimal digits, ":", its bytes unchanged, "," — so that no text can be
// mistaken for another whatever bytes it holds. Two rows {"1","180"}, {"2","220"}
// give "1:1,3:180,1:2,3:220,".
std::string RosterHashInput(const std::vector<core::RosterRow>& roster);

// Lowercase hexadecimal of the digest of RosterHashInput(roster). Throws
// std::invalid_argument when the function does not return 32 bytes.
std::string RosterSha256(const std::vector<core::RosterRow>& roster, const Sha256Function& sha256);

// A designed run's record (format version 3) hashes each row's design cells
// too, as netstrings after its weight; `designCells` empty: RosterHashInput.
std::string RosterHashInput(const std::vector<core::RosterRow>& roster,
                            const std::vector<std::vector<std::string>>& designCells);

// The digest the record keeps of its roster, design cells included.
std::string RecordRosterSha256(const RunRecord& record, const Sha256Function& sha256);

// Lowercase hexadecimal SHA-256 of the record's text as SaveRecord (record_file.h) writes it
// without its "contentSha256" member (which is written last). Not a
// signature, anyone can recompute it: it makes a record edited by hand or
// damaged after saving detectable, whatever member was touched.
std::string ContentSha256(const RunRecord& record, const Sha256Function& sha256);

// The record of a run's outcome.
RunRecord MakeRecord(const core::GroupingOutcome& outcome, const RecordContext& context, const Sha256Function& sha256);

// The outcome a record describes, as the figures need it (texts, values,
// rule, counts, seeds, roster with its counted rows, picks in dealing order).
// The record must be consistent (as ParseRecord ensures).
core::GroupingOutcome OutcomeOf(const RunRecord& record);

}  // namespace run_record

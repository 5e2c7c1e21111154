#pragma once

// What is kept of a run that ended with groups, so that a reviewer can later
// see how the allocation was made and re-derive it from the record alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance/balance_figures.h"
#include "balance/design_figures.h"
#include "core/design.h"
#include "core/roster.h"
#include "core/run_outcome.h"

namespace run_record {

// Computes the SHA-256 digest of the bytes: returns the 32 raw digest bytes.
// The caller provides it (the window passes Qt's QCryptographicHash), so that
// this library needs nothing beyond the standard library.
using Sha256Function = std::function<std::string(std::string_view bytes)>;

// What the caller knows and the run does not.
struct RecordContext {
    std::string dateTime;        // when the run ended, as the caller writes it
    std::string programVersion;  // e.g. "1.0"
    std::int64_t runNumber = 0;  // 1 for the first run since the program started
};

// One placement: the roster row drawn and the texts the run showed for it
// (those of the first row bearing the same ID).
struct RecordedMember {
    std::uint32_t row = 0;
    std::string id;
    std::string weight;
};

struct RecordedGroup {
    std::vector<RecordedMember> members;  // in member-column order
};

struct RunRecord {
    // The file format the record was made in or read from: 3 for a run made
    // with a design, 2 for any other run made now; 1 for records saved before
    // the weights as typed were kept (those counted whole numbers only).
    // SaveRecord writes a record in its own format.
    std::int32_t formatVersion = 2;
    std::string dateTime;
    std::string programVersion;
    std::int64_t runNumber = 0;
    // The run's texts and values, rule, weight reading ("weightReading"), counts and seeds.
    core::RunParameters parameters;
    std::vector<core::RosterRow> roster;  // roster[r - 1] is row r
    std::vector<RecordedGroup> groups;   // groups[g - 1] is group g
    balance::BalanceFigures figures;
    // Format version 3 only: the design the run was made with, and its figures.
    std::optional<core::Design> design;
    balance::DesignFigures designFigures;
    std::string rosterSha256;  // 64 lowercase hexadecimal digits of the digest of RosterHashInput
    std::string contentSha256;  // ContentSha256 (below) of everything above
};

// The bytes whose SHA-256 the record keeps: for every roster row in order, the
// ID text, the weight text and then its further columns' texts (a designed
// run's design cells, format version 3), each as a netstring — its byte length in
// ASCII decimal digits, ":", its bytes unchanged, "," — so that no text can be
// mistaken for another whatever bytes it holds. Two rows {"1","180"}, {"2","220"}
// give "1:1,3:180,1:2,3:220,".
std::string RosterHashInput(const std::vector<core::RosterRow>& roster);

// Lowercase hexadecimal of the digest of RosterHashInput(roster). Throws
// std::invalid_argument when the function does not return 32 bytes.
std::string RosterSha256(const std::vector<core::RosterRow>& roster, const Sha256Function& sha256);


// Lowercase hexadecimal SHA-256 of the record's text as SaveRecord (record_file.h) writes it
// without its "contentSha256" member (which is written last). Not a
// signature, anyone can recompute it: it makes a record edited by hand or
// damaged after saving detectable, whatever member was touched.
std::string ContentSha256(const RunRecord& record, const Sha256Function& sha256);

// The record of a run's outcome.
RunRecord MakeRecord(const core::GroupingOutcome& outcome, const RecordContext& context,
                     const Sha256Function& sha256);

// The outcome a record describes, as the figures need it (texts, values,
// rule, counts, seeds, roster with its counted rows, picks in dealing order).
// The record must be consistent (as ParseRecord ensures).
core::GroupingOutcome OutcomeOf(const RunRecord& record);

// ---- A run made with a design (format version 3; record_design.h reads it) ----

inline constexpr int kDesignedRecordFormatVersion = 3;

// Fills a record made of a designed run's outcome: format version 3, the
// design, every row's design cells (as its `further` texts) and the design's figures.
void AddDesign(RunRecord& record, const core::GroupingOutcome& outcome);

// The design part of the outcome a version-3 record describes: its cells read
// as the run reads them. Throws std::invalid_argument when the run would
// refuse them (DesignRefusal says why).
core::DesignRunRecord DesignRunOf(const RunRecord& record);

// Empty when the record's cells read as a run reads them and its strata split
// into its groups; otherwise the run's own message or error.
std::string DesignRefusal(const RunRecord& record);

}  // namespace run_record

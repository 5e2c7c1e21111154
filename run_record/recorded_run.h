#pragma once

// What is kept of a run that ended with groups, so that a reviewer can later
// see how the allocation was made and re-derive it from the record alone: the
// record's types, which every part of the record library shares
// (run_record.h makes and reads them).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "balance/balance_figures.h"
#include "balance/design_figures.h"
#include "core/design.h"
#include "core/extended.h"
#include "core/roster.h"
#include "core/run_outcome.h"
#include "core/score_histogram.h"
#include "run_record/recorded_plan.h"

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

// What a best-of-N search kept of its attempts (record_search.h): N is the
// run's "attempts", the attempts scoring above 1 its "failures".
struct RecordedSearch {
    std::uint32_t bestIndex = 0;  // the chosen attempt, counted from 0 (the file counts from 1)
    std::uint32_t bestSeed = 0;   // the seed at the start of the chosen attempt
    core::Extended bestScore = 0;
    std::uint64_t withinTolerance = 0;  // attempts scoring 1 or less
    core::ScoreHistogram histogram;     // every attempt's score
};

struct RunRecord {
    // The file format the record was made in or read from: 4 for a best-of-N
    // search (with or without a design), 3 for a run made with a design, 2
    // for any other run made now; 1 for records saved before
    // the weights as typed were kept (those counted whole numbers only).
    // SaveRecord writes a record in its own format.
    std::int32_t formatVersion = 2;
    std::string dateTime;
    std::string programVersion;
    std::int64_t runNumber = 0;
    // The run's texts and values, rule, weight reading ("weightReading"), counts and seeds.
    core::RunParameters parameters;
    std::vector<core::RosterRow> roster;  // roster[r - 1] is row r
    std::vector<RecordedGroup> groups;    // groups[g - 1] is group g
    balance::BalanceFigures figures;
    // Format version 3, and 4 for a search made with a design: the design the
    // run was made with, and its figures.
    std::optional<core::Design> design;
    // designCells[r - 1][i]: roster row r's cell of design column i (roster
    // column 2 + i), exactly as read, notes included.
    std::vector<std::vector<std::string>> designCells;
    balance::DesignFigures designFigures;
    // Format version 4 only: the search's chosen attempt and its scores.
    std::optional<RecordedSearch> search;
    // The run's treatment plan (recorded_plan.h), only when it had one:
    // written as "allocation" before "contentSha256".
    std::optional<RecordedPlan> plan;
    std::string rosterSha256;   // 64 lowercase hexadecimal digits of the digest of RosterHashInput
    std::string contentSha256;  // ContentSha256 (run_record.h) of everything above
};

}  // namespace run_record

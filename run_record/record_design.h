#pragma once

// What a record of a run made with a design (format version 3) holds beyond
// a plain run's record, kept apart from the plain record's members:
// - "design": the design as the design file holds it (design_json.h);
// - each roster row's "cells": the texts of the design's columns (kept in
//   RunRecord::designCells beside the roster);
// - "designFigures": each group's count of every stratum, each measure's
//   figures in the layout of the weight's, the largest standardised mean
//   differences.
// The seed's source is the design's; the seed itself is "seedAtStart".

#include <optional>
#include <string>

#include "core/run_outcome.h"
#include "run_record/recorded_run.h"
#include "run_record/strict_json.h"

namespace run_record {

inline constexpr int kDesignedRecordFormatVersion = 3;

// Fills a record made of a designed run's outcome: format version 3, the
// design, every row's cells and the design's figures.
void AddDesign(RunRecord& record, const core::GroupingOutcome& outcome);

// The design part of the outcome a version-3 record describes: its cells read
// as the run reads them. Throws std::invalid_argument when the run would
// refuse them (DesignRefusal says why).
core::DesignRunRecord DesignRunOf(const RunRecord& record);

// Empty when the record's cells read as a run reads them and its strata split
// into its groups; otherwise the run's own message or error.
std::string DesignRefusal(const RunRecord& record);

namespace detail {

// ",\n\t\"design\": {…},\n\t\"designFigures\": {…}" of a version-3 record, its
// figures given as WriteDesignFiguresText wrote them when not null.
void WriteRecordDesign(std::string& out, const RunRecord& record, const std::string* designFiguresText);

std::string WriteDesignFiguresText(const balance::DesignFigures& figures);

// ", \"cells\": […]" of a version-3 record's roster row.
void WriteRowCells(std::string& out, const std::vector<std::string>& cells);

// Reads "design" into the record (before the roster: its rows' cells follow
// the design's columns) and checks it against the members read already.
void ReadRecordDesign(const strict_json::Reader& in, const strict_json::Value& root, RunRecord& record);

// Reads a roster row's "cells" (one text a design column) into
// record.designCells, before the row itself is added to record.roster.
void ReadRowCells(const strict_json::Reader& in, const strict_json::Value& row, const strict_json::Where& where,
                  RunRecord& record);

}  // namespace detail

}  // namespace run_record

#pragma once

// What a record of a run made with a design (format version 3) holds beyond
// a plain run's record, kept apart from the plain record's members:
// - "design": the design as the design file holds it (design_json.h);
// - each roster row's "cells": the texts of the design's columns (the row's
//   `further` texts, roster columns 2, 3, …);
// - "designFigures": each group's count of every stratum, each measure's
//   figures in the layout of the weight's, the largest standardised mean
//   differences.
// The seed's source is the design's; the seed itself is "seedAtStart".
// This module reads them; run_record.h makes them (AddDesign) and
// record_writer.h writes them.

#include "run_record/run_record.h"
#include "run_record/strict_json.h"

namespace run_record {

namespace detail {

// Reads "design" into the record (before the roster: its rows' cells follow
// the design's columns) and checks it against the members read already.
void ReadRecordDesign(const strict_json::Reader& in, const strict_json::Value& root, RunRecord& record);

// Reads a roster row's "cells" (one text a design column) into its `further`
// texts, before the row is added to record.roster.
void ReadRowCells(const strict_json::Reader& in, const strict_json::Value& row, const strict_json::Where& where,
                  const RunRecord& record, core::RosterRow& recorded);

}  // namespace detail

}  // namespace run_record

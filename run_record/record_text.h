#pragma once

#include <string>
#include <string_view>

#include "run_record/recorded_run.h"

namespace run_record {

// The record as plain Chinese text, one item a line (UTF-8, "\n" line ends):
// heading, date and time, program version, run number, seed, tolerance,
// total, group count, test, attempts, the roster's SHA-256, the groups with
// their figures, the neighbouring deviations, the largest difference, partly
// read weights, then the roster. For printing and PDF: typed texts show
// control bytes as control pictures ("␉", "␊") and bytes that are not UTF-8
// as \xNN, so that every line stays one line.
std::string FormatRecordText(const RunRecord& record);

// A typed text as the record's text and its verification show it: control
// bytes as control pictures, bytes that are not UTF-8 as \xNN, the rest as is.
std::string PrintableText(std::string_view text);

}  // namespace run_record

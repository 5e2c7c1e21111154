#pragma once

// The coded allocation list for the people who dose and measure: one subject
// a row, its ID, weight and its group's code, never the group's number or
// treatment.

#include <cstdint>

#include "core/blind_codes.h"
#include "roster_io/sheet.h"
#include "roster_io/text_table.h"
#include "run_record/recorded_run.h"

namespace run_record {

enum class CodedListOrder : std::uint8_t {
    kById,    // by ID text (byte order, then roster row)
    kByCode,  // by code, then member order within the group
};

// The list as a table: the study's caption rows when it has details, then
// the heading 编号 / 体重 / 编码 and one row a subject.
roster_io::Sheet CodedListSheet(const RunRecord& record, const core::CodeAssignment& codes, CodedListOrder order);

// Every cell's text, row by row (for the CSV writer).
roster_io::TextTable SheetTexts(const roster_io::Sheet& sheet);

}  // namespace run_record

#pragma once

#include <span>
#include <string>

#include "core/roster.h"
#include "roster_io/text_table.h"

namespace roster_io {

// Headings of the written tables.
inline constexpr const char* kIdHeading = "编号";
inline constexpr const char* kWeightHeading = "体重";
inline constexpr const char* kGroupHeading = "组别";

// A roster as a spreadsheet opens it: UTF-8 with byte-order mark (without it
// spreadsheets on Chinese systems read UTF-8 as GB18030), the heading
// 编号,体重, RFC 4180 quoting of fields holding a comma, semicolon, quote,
// tab or line break, CR LF after every line; an apostrophe before a cell
// that a spreadsheet would run as a formula (=, +, -, @, tab or CR first,
// unless the cell is a signed plain number; see formula_guard.h).
// ReadBlockFromBytes gives the same texts back with the heading recognised.
std::string WriteRosterCsv(std::span<const core::RosterRow> roster);

// The allocation in long form, one subject a line after the heading
// 组别 / 编号 / 体重 and then `otherHeadings`, the captions of the roster's
// further columns (each row's `others` under them, a missing one empty):
// tab-separated as WriteTsv (no mark, for the clipboard) ...
std::string WriteLongFormTsv(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings = {});
// ... and as CSV like WriteRosterCsv (mark, quoting, CR LF).
std::string WriteLongFormCsv(std::span<const LongFormRow> rows, std::span<const std::string> otherHeadings = {});

// Any table as CSV in the same way (mark, quoting, CR LF), no heading added.
std::string WriteCsv(const TextTable& table);

}  // namespace roster_io

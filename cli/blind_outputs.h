#pragma once

// What a blinded run writes besides the record: the long form with codes in
// place of group numbers, the coded list and the key.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/blind_options.h"
#include "core/blind_codes.h"
#include "roster_io/text_table.h"
#include "run_record/planned_record.h"

namespace grouping_cli {

// The long form with the heading 编码 in place of 组别 and each group's code
// in place of its number, sorted by code (member order within a code), so
// that neither the group numbers nor their order show.
roster_io::TextTable CodedLongForm(const std::vector<roster_io::LongFormRow>& rows,
                                   const std::vector<std::string>& otherHeadings, const core::CodeAssignment& codes);

// Writes a table to a .csv file (as every CSV of the program: mark, quoting,
// formula guard) or a one-sheet .xlsx workbook. False after telling `err`.
bool WriteTableFile(const std::string& path, const std::string& sheetName, const roster_io::Sheet& sheet,
                    std::ostream& err);

// The key to --key and the coded list to --coded-list (when asked).
bool WriteBlindFiles(const BlindOptions& options, const run_record::RunRecord& record,
                     const run_record::PlanParts& parts, std::ostream& err);

}  // namespace grouping_cli

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "roster_io/plain_decimal.h"  // IsPlainDecimal, NumberFormatFor: the cells written as numbers
#include "roster_io/sheet.h"
#include "roster_io/text_table.h"

namespace roster_io {

// Sheet names of the exported workbook.
inline constexpr const char* kGridSheetName = "分组结果";
inline constexpr const char* kLongFormSheetName = "分组明细";
inline constexpr const char* kRecordSheetName = "运行记录";

struct XlsxContent {
    // The result grid as the screen shows it, labels included (first sheet).
    std::span<const Row> grid;
    // The allocation in long form under the heading 组别 / 编号 / 体重 (second sheet).
    std::span<const LongFormRow> longForm;
    // The run record laid out as captions and tables; the third sheet only
    // when it has rows.
    const Sheet* record = nullptr;
    // The captions of the long form's further columns (LongFormRow::others),
    // after 体重; none for a roster of the two columns.
    std::span<const std::string> longFormOtherHeadings = {};
};

// Writes the workbook to path, replacing a file there only once the new one
// is complete. A cell whose text is a plain decimal number (optional "-",
// digits without a leading zero, optionally "." and digits; at most 15
// digits; not -0) is written as that number with a format that shows it
// exactly as typed (20.50 stays 20.50); every other text, 007 and 1e3
// included, is written as a string, unchanged.
// Throws WriteError; the target is then unchanged.
void WriteXlsxFile(const std::string& path, const XlsxContent& content);

// A workbook of one sheet laid out as captions and tables (the coded list,
// the key of a blinded allocation): heading rows bold, kDecimal cells as
// WriteXlsxFile writes its cells, kText cells always as strings. Throws
// WriteError; the target is then unchanged.
void WriteSheetXlsxFile(const std::string& path, const std::string& sheetName, const Sheet& sheet);

}  // namespace roster_io

#pragma once

// Rosters kept in a spreadsheet's own files: XLSX (Office Open XML) and ODS
// (OpenDocument) workbooks. One worksheet is read into the same Block as an
// opened CSV file, with the same heading rule, limits and messages: the sheet
// as the CSV file a spreadsheet saves of it would read, its cells as the
// sheet shows them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster_io/block_reader.h"
#include "roster_io/sheet_choice.h"

namespace roster_io {

enum class FileKind {
    kText,      // CSV, TSV and other text
    kWorkbook,  // a ZIP archive (XLSX, ODS), or a compound file (encrypted OOXML, .xls)
};

// Decided on the bytes, and on the name for files named .xlsx, .xlsm, .ods
// (and their templates) whose bytes are no archive: those are refused as no
// workbook rather than read as text.
FileKind KindOfRosterFile(std::string_view bytes, std::string_view fileName);

// The worksheets' names in the workbook's order (chart sheets left out).
// Throws ReadError: kNotAWorkbook, kDamagedWorkbook, kEncryptedWorkbook,
// kLegacyWorkbook, kNoSheet, kXmlDoctype, kUnpackedTooLarge, kTooManyParts,
// kInputTooLarge (more than limits::kMaxInputBytes given).
std::vector<std::string> WorkbookSheetNames(std::string_view bytes);

// Reads one worksheet. Cells as the sheet shows them:
// - texts as typed (shared and inline strings, rich text runs joined), an
//   ID such as 007 kept as text stays 007;
// - XLSX numbers through their number format (General: 180, 20.5; 0.00:
//   20.50; 000: 007; dates as their format shows them, the built-in short
//   date as yyyy/m/d), booleans TRUE / FALSE, errors as #DIV/0!;
// - formulas by their saved result; ODS cells by the text the sheet saved
//   with them (their value when it saved none);
// - lines in a cell joined by LF.
// Rows and columns in messages are the sheet's; the message names the sheet.
// Throws ReadError: those of WorkbookSheetNames, kNoSuchSheet,
// kMissingSheetPart, kMergedCell (a cell covered by a merged range in the
// kept columns), kFormulaWithoutValue, and the limits of ReadBlock
// (kTooManyRows, kTooManyColumns, kTooManyCells, kCellTooLong). Uncompressed
// bytes are counted as they are inflated: one reading takes at most
// limits::kMaxInputBytes of them.
Block ReadWorkbookSheet(std::string_view bytes, const SheetChoice& sheet, const ReadOptions& options = {});

// What opening a roster file does with its bytes: a workbook's chosen sheet,
// or the text as ReadBlockFromBytes reads it.
Block ReadRosterBytes(std::string_view bytes, std::string_view fileName, const SheetChoice& sheet,
                      const ReadOptions& options = {});

}  // namespace roster_io

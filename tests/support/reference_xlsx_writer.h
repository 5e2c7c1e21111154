#pragma once

// The workbook export as it was written through libxlsxwriter, kept as the
// reference the program's own writer is held equal to, cell for cell, and
// timed against.

#include <string>

#include "roster_io/sheet.h"
#include "roster_io/xlsx_writer.h"

namespace roster_io::reference {

// As roster_io::WriteXlsxFile and WriteSheetXlsxFile.
void WriteXlsxFile(const std::string& path, const XlsxContent& content);
void WriteSheetXlsxFile(const std::string& path, const std::string& sheetName, const Sheet& sheet);

}  // namespace roster_io::reference

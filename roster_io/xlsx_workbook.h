#pragma once

#include <memory>

#include "roster_io/workbook_parts.h"

namespace roster_io::detail {

// Whether the archive holds an Office Open XML package.
bool IsXlsxPackage(const ZipPackage& package);

// Reads the package's relationships and workbook part (sheet names, date
// system). Throws ReadError kNotAWorkbook (another kind of document, or a
// binary .xlsb workbook), kDamagedWorkbook, kNoSheet.
std::unique_ptr<Workbook> OpenXlsx(const ZipPackage& package, UnpackBudget& budget);

}  // namespace roster_io::detail

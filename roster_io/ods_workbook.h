#pragma once

#include <memory>

#include "roster_io/workbook_parts.h"

namespace roster_io::detail {

// Whether the archive holds an OpenDocument package.
bool IsOdfPackage(const ZipPackage& package);

// Checks the package's type and manifest; the sheets are read from
// content.xml when asked for, in one pass each. Throws ReadError kNotAWorkbook (an OpenDocument text or other
// document), kEncryptedWorkbook, kDamagedWorkbook.
std::unique_ptr<Workbook> OpenOds(const ZipPackage& package, UnpackBudget& budget);

}  // namespace roster_io::detail

#pragma once

#include <string>

#include "labels/sheet_layout.h"
#include "labels/sheet_plan.h"

namespace labels {

// The sheets of `plan` (laid out with PangoMeasure) as the bytes of a PDF
// of `layout`'s page size: the text as text (found by a reader's search and
// by pdftotext), each QR code's dark modules as filled rectangles. Throws
// std::runtime_error when cairo fails.
std::string SheetsPdf(const SheetPlan& plan, const SheetLayout& layout);

}  // namespace labels

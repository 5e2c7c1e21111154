#pragma once

#include <string>
#include <string_view>

namespace roster_io {

// Whether the workbook export writes this text as a number: a plain decimal
// (optional "-", digits without a leading zero, optionally "." and digits;
// at most 15 digits; not -0). And its number format ("0", "0.0", "0.00", ...),
// which shows it exactly as typed.
bool IsPlainDecimal(std::string_view text);
std::string NumberFormatFor(std::string_view plainDecimal);

}  // namespace roster_io

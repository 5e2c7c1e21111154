#pragma once

// A number cell of an XLSX sheet shown as the sheet shows it: the cell holds
// the number, its style names a format code (Excel's syntax) that decides
// the text on the screen.

#include <string>
#include <string_view>

namespace roster_io::detail {

// The code of a built-in format by its id as a Chinese (zh-CN) spreadsheet
// shows it (14 is yyyy/m/d there), "General" for ids without a code.
std::string_view BuiltinNumberFormat(int id);

// The value as the format code shows it. Handles sections (positive;
// negative; zero, and [>=n] conditions), digit placeholders 0 # ?, decimal
// point, thousands separator and scaling commas, percent, scientific E+/E-,
// quoted and escaped literals, _ and * (a space, nothing), [Red] and other
// colours, [$sym-locale]; dates and times: y m d h s, AM/PM, A/P, 上午/下午,
// elapsed [h] [m] [s], fractions of seconds, month and day names (Chinese
// ones for Chinese locales, aaa/aaaa), the 1900 date system's leap day and
// the 1904 system. A fraction format (# ?/?) and dates outside 0 ... 9999-12-31
// (which a spreadsheet shows as #####) are shown as General.
std::string FormatNumber(double value, std::string_view code, bool date1904);

// General: up to 15 significant digits, no exponent for whole numbers below
// 1E+15 and for fractions down to 1E-9 (180, 20.5, 0.3 for 0.30000000000000004),
// otherwise 1.5E+20.
std::string GeneralNumber(double value);

}  // namespace roster_io::detail

// Numbers of XLSX cells shown through their format codes, as a spreadsheet
// shows them.

#include <gtest/gtest.h>

#include "roster_io/number_format.h"

namespace {

using roster_io::detail::FormatNumber;

// The expected texts fix how a format code is split and applied. A second section shows a negative
// number without its sign, so -3 under 0;(0) gives (3). A comma after the last digit place divides
// by 1000, so 1500 becomes 1.5 and is shown as 2k. The letter m means a month beside y or d, but
// minutes beside h. Rounding comes before the split into day and time: 0.9999999 of a day is
// 86399.99 seconds, which rounds to a full day and moves the date on by one.
TEST(NumberFormat, ShowsNumbersDatesAndTimesAsTheSheetDoes) {
    const struct {
        double value;
        const char* code;
        const char* shown;
    } cases[] = {
        {180, "General", "180"},
        {20.5, "General", "20.5"},
        {0.30000000000000004, "General", "0.3"},
        {-0.000001, "General", "-0.000001"},
        {1e20, "General", "1E+20"},
        {7, "000", "007"},
        {20.5, "0.00", "20.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0, "#,##0", "0"},
        {20, "#.##", "20."},
        {0.125, "0.0%", "12.5%"},
        {-3, "0;(0)", "(3)"},
        {0, "0;-0;\"零\"", "零"},
        {12345, "0.00E+00", "1.23E+04"},
        {1500, "#,##0,\"k\"", "2k"},
        {25.5, "0.0\" g\"", "25.5 g"},
        {5, "[Red][<0]0;[>=0]\"+\"0", "+5"},
        {3.5, "# ?/?", "3.5"},  // fractions are shown as General
        {45352, "yyyy/m/d", "2024/3/1"},
        {45352, "yyyy\\-mm\\-dd", "2024-03-01"},
        {45352, "YYYY-MM-DD", "2024-03-01"},
        {45352, "yy.m.d", "24.3.1"},
        {45352, "d-mmm-yy", "1-Mar-24"},
        {45352, "[$-804]mmmm d日 aaaa", "三月 1日 星期五"},
        {45352, "dddd", "Friday"},
        {45352.75, "yyyy/m/d h:mm", "2024/3/1 18:00"},
        {45352.75, "h:mm AM/PM", "6:00 PM"},
        {45352.25, "上午/下午h\"时\"mm\"分\"", "上午6时00分"},
        {0.5 + 1.0 / 86400 * 1.25, "hh:mm:ss.00", "12:00:01.25"},
        {1.5, "[h]:mm", "36:00"},
        {0.99998, "h:mm:ss", "23:59:58"},
        {0.9999999, "yyyy/m/d h:mm:ss", "1900/1/1 0:00:00"},  // rounds into the next day
        {60, "yyyy-mm-dd", "1900-02-29"},                     // the leap day the 1900 system counts
        {61, "yyyy-mm-dd", "1900-03-01"},
        {-1, "yyyy-mm-dd", "-1"},  // no date: a spreadsheet shows #####
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.code, false), c.shown) << c.code << " " << c.value;
    // The last argument selects the 1904 date system, where day 0 is 1 January 1904.
    EXPECT_EQ(FormatNumber(0, "yyyy-mm-dd", true), "1904-01-01");
}

}  // namespace

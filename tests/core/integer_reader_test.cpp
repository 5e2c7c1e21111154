/*
 * Checks core::ParseInteger against a table of texts, each with the value and the error position
 * it must return. Position 0 means that the whole text was read. Otherwise it counts from 1 to the
 * place where reading stopped, which can lie past the end, and the value may still be non-zero:
 * 12abc gives 12 and position 3.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.h"

namespace {

struct IntegerCase {
    std::string text;
    std::int32_t value;
    std::int32_t errorPos;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, ValueAndErrorPosition) {
    const auto& c = GetParam();
    const auto reading = core::ParseInteger(c.text);
    EXPECT_EQ(reading.value, c.value);
    EXPECT_EQ(reading.errorPos, c.errorPos);
}

INSTANTIATE_TEST_SUITE_P(
    DecimalForms, ParseIntegerTest,
    ::testing::Values(IntegerCase{"20", 20, 0}, IntegerCase{" 20", 20, 0}, IntegerCase{"20 ", 20, 3},
                      IntegerCase{"20.5", 20, 3},
                      IntegerCase{"-20.5", 20, 4},  // stopped early: leading digits without the sign
                      IntegerCase{"12abc", 12, 3}, IntegerCase{"1e3", 1, 2}, IntegerCase{"+7", 7, 0},
                      IntegerCase{"-7", -7, 0}, IntegerCase{" -7", -7, 0}, IntegerCase{"- 7", 0, 2},
                      IntegerCase{"007", 7, 0}, IntegerCase{"+$1A", 0, 2}));

// A sign and a hexadecimal prefix do not combine: -0x1A stops at the x, position 3. Eight digits
// fill all 32 bits, so $FFFFFFFF is -1; a ninth significant digit stops the reading, here at
// position 10 with $10000000 = 268435456.
INSTANTIATE_TEST_SUITE_P(
    HexadecimalForms, ParseIntegerTest,
    ::testing::Values(IntegerCase{"$1A", 26, 0}, IntegerCase{"x1a", 26, 0}, IntegerCase{"0x1A", 26, 0},
                      IntegerCase{"0X1a", 26, 0}, IntegerCase{"-$1A", 0, 2}, IntegerCase{"-0x1A", 0, 3},
                      IntegerCase{"0x1G", 1, 4}, IntegerCase{"$FFFFFFFF", -1, 0},
                      IntegerCase{"$80000000", -2147483647 - 1, 0},
                      IntegerCase{"$000000000001", 1, 0},  // leading zeros do not count against the limit
                      IntegerCase{"$100000000", 268435456, 10}));

// A leading space is skipped, a tab is not. A bare prefix reports the text's length plus 2: $
// gives 3 and 0x gives 4.
INSTANTIATE_TEST_SUITE_P(NothingToRead, ParseIntegerTest,
                         ::testing::Values(IntegerCase{"", 0, 1}, IntegerCase{" ", 0, 2}, IntegerCase{"-", 0, 2},
                                           IntegerCase{"$", 0, 3}, IntegerCase{"0x", 0, 4}, IntegerCase{"  0x", 0, 6},
                                           IntegerCase{"abc", 0, 1}, IntegerCase{"\t20", 0, 1},
                                           IntegerCase{"\xA3\xB2\xA3\xB0", 0,
                                                       1},  // full-width digits in a double-byte code
                                           IntegerCase{"\xEF\xBC\x92\xEF\xBC\x90", 0, 1}));  // the same in UTF-8

// 2147483648 and 2147483649 wrap round by 2^32, with the position one past the last digit.
// 21474836470 stops at its eleventh digit and keeps the first ten.
INSTANTIATE_TEST_SUITE_P(
    Range, ParseIntegerTest,
    ::testing::Values(IntegerCase{"2147483647", 2147483647, 0}, IntegerCase{"2147483648", -2147483647 - 1, 11},
                      IntegerCase{"2147483649", -2147483647, 11}, IntegerCase{"-2147483648", -2147483647 - 1, 0},
                      IntegerCase{"-2147483649", 2147483647, 12}, IntegerCase{"21474836470", 2147483647, 11},
                      IntegerCase{"99999999999", 999999999, 10}, IntegerCase{"-99999999999", 999999999, 11}));

TEST(ParseIntegerZeroByte, EndsTheText) {
    using namespace std::string_literals;
    // The literal is split because \034 would be a single octal escape; the s suffix keeps the
    // bytes after the zero in the string.
    const auto stopped = core::ParseInteger(
        "12\0"s
        "34");
    EXPECT_EQ(stopped.value, 12);
    EXPECT_EQ(stopped.errorPos, 0);
    EXPECT_EQ(core::ParseInteger("\0"s
                                 "7")
                  .errorPos,
              1);  // as the empty text
}

TEST(ParseIntegerLongText, StopsAtTheFirstDigitPastTheRange) {
    // Nine 9s fit, the tenth does not, so the remaining digits must not change the result.
    const std::string digits(10000, '9');
    const auto reading = core::ParseInteger(digits);
    EXPECT_EQ(reading.value, 999999999);
    EXPECT_EQ(reading.errorPos, 10);
}

}  // namespace

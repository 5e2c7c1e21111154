#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/number_text.h"
#include "core/run_error.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct RealCase {
    std::string text;
    double value;  // compared bit for bit, so the sign of zero counts
    std::int32_t errorPos;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ParseRealTest, ValueBitsAndErrorPosition) {
    const auto& c = GetParam();
    const auto reading = core::ParseReal(c.text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.value), std::bit_cast<std::uint64_t>(c.value))
        << std::hexfloat << reading.value << " != " << c.value;
    EXPECT_EQ(reading.errorPos, c.errorPos);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, ParseRealTest,
    ::testing::Values(RealCase{"0.05", 0x1.999999999999ap-5, 0}, RealCase{".05", 0x1.999999999999ap-5, 0},
                      RealCase{"5e-2", 0x1.999999999999ap-5, 0}, RealCase{"50E-3", 0x1.999999999999ap-5, 0},
                      RealCase{" 0.05", 0x1.999999999999ap-5, 0}, RealCase{"-0.05", -0x1.999999999999ap-5, 0},
                      RealCase{"+0.05", 0x1.999999999999ap-5, 0}, RealCase{"1", 1.0, 0},
                      RealCase{"1.0000001", 0x1.000001ad7f29bp+0, 0}, RealCase{"20.5", 20.5, 0},
                      RealCase{"1.e2", 100.0, 0}, RealCase{"5.", 5.0, 0}, RealCase{".", 0.0, 0},
                      RealCase{"-.", -0.0, 0}, RealCase{"e5", 0.0, 0}, RealCase{".e5", 0.0, 0},
                      RealCase{"1e308", 0x1.1ccf385ebc8ap+1023, 0}, RealCase{"1e-400", 0.0, 0},
                      RealCase{"-1e-400", -0.0, 0},
                      RealCase{"4.9406564584124654e-324", 0x0.0000000000001p-1022, 0},  // subnormals round silently
                      RealCase{"1e5120", kInfinity, 0}, RealCase{"0e9999", kInfinity, 0},
                      RealCase{"-1e5120", -kInfinity, 0}, RealCase{"1e-5120", 0.0, 0}, RealCase{"1e-5119", 0.0, 0},
                      // Two roundings, to 64 bits and then to 53: one above the nearest double.
                      RealCase{"0.002877", 0x1.791819d2391d6p-9, 0}));

INSTANTIATE_TEST_SUITE_P(StoppedEarly, ParseRealTest,
                         ::testing::Values(
                             // The value is every mantissa digit so far as one whole number, unsigned and unscaled.
                             RealCase{"0,05", 0.0, 2}, RealCase{"0.05abc", 5.0, 5}, RealCase{"0.05 ", 5.0, 5},
                             RealCase{"-0.05x", 5.0, 6}, RealCase{"1.5.2", 15.0, 4}, RealCase{"12.5e", 125.0, 6},
                             RealCase{"1e", 1.0, 3}, RealCase{"1e+", 1.0, 4}, RealCase{"1e-x", 1.0, 4},
                             RealCase{"2e5.", 2.0, 4}, RealCase{"2x", 2.0, 2}, RealCase{"x5", 0.0, 1},
                             RealCase{"\t1", 0.0, 1}, RealCase{"$1A", 0.0, 1}, RealCase{"0x1A", 0.0, 2},
                             RealCase{"1,5", 1.0, 2}));

INSTANTIATE_TEST_SUITE_P(NothingToRead, ParseRealTest,
                         ::testing::Values(RealCase{"", 0.0, 1}, RealCase{" ", 0.0, 2}, RealCase{"abc", 0.0, 1},
                                           RealCase{"-", 0.0, 2}, RealCase{"  +", 0.0, 4}));

INSTANTIATE_TEST_SUITE_P(LongExponents, ParseRealTest,
                         ::testing::Values(
                             // Up to nine digits are exact; beyond that the exponent saturates.
                             RealCase{"1e000000005", 100000.0, 0}, RealCase{"1e999999999", kInfinity, 0},
                             RealCase{"1e99999999999", kInfinity, 0}, RealCase{"1e-99999999999", 0.0, 0},
                             RealCase{"0e4294967296", kInfinity, 0}));

TEST(ParseRealOverflow, RaisesTheFloatingPointOverflowError) {
    const std::string cases[] = {
        "1e309",
        "1.8e308",
        "1e400",
        "-1e400",
        "1e5119",
        "1e4933",
        std::string(5000, '9'),         // the mantissa alone leaves the extended range
        std::string(400, '9') + "x",    // stopped, but the unscaled value is beyond a double
        "0." + std::string(5000, '7'),  // fraction digits accumulate just the same
    };
    for (const auto& text : cases) {
        try {
            core::ParseReal(text);
            ADD_FAILURE() << "no error for " << text.substr(0, 20);
        } catch (const core::RunError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow") << text.substr(0, 20);
        }
    }
}

TEST(ParseRealOverflow, LargestDoubleAndTinyFractionsDoNotOverflow) {
    EXPECT_EQ(core::ParseReal("1.7976931348623157e308").value, std::numeric_limits<double>::max());
    EXPECT_EQ(core::ParseReal("0." + std::string(30000, '0') + "1").value, 0.0);
    EXPECT_EQ(core::ParseReal(std::string(30000, '0') + "25").value, 25.0);
}

TEST(ParseRealZeroByte, EndsTheText) {
    using namespace std::string_literals;
    const auto reading = core::ParseReal(
        "0.5\0"
        "9"s);
    EXPECT_EQ(reading.value, 0.5);
    EXPECT_EQ(reading.errorPos, 0);
}

// Every decimal of at most six digits, at most five after the point and no
// exponent, must come out as the nearest double: a sweep that catches a wrong
// table entry or a rounding step done in the wrong precision.
TEST(ParseRealSweep, ShortDecimalsYieldTheNearestDouble) {
    int mismatches = 0;
    for (int digits = 0; digits < 1000000; ++digits) {
        const std::string whole = std::to_string(digits);
        for (std::size_t point = 1; point <= 5 && point <= whole.size(); ++point) {
            const std::string withPoint =
                whole.substr(0, whole.size() - point) + "." + whole.substr(whole.size() - point);
            double nearest = 0;
            std::from_chars(withPoint.data(), withPoint.data() + withPoint.size(), nearest);
            if (core::ParseReal(withPoint).value != nearest && ++mismatches < 5) {
                ADD_FAILURE() << withPoint;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

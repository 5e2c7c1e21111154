// The record keeps every double as the 17 significant digits printf's "%.17g"
// gives: records written before and after must stay byte for byte the same.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "run_record/record_writer.h"

namespace {

std::string Printed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

TEST(RecordNumberText, WritesTheDigitsPrintfWrites) {
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            0.1,
                            0.2,
                            0.005,
                            2200.5,
                            -3.25,
                            1e16,
                            1e17,
                            1e-5,
                            1e-4,
                            123456789012345678.0,
                            999999999999999.0,
                            1e15,
                            1e15 + 1,
                            -999999999999999.0,
                            9007199254740992.0,
                            -2200.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases) EXPECT_EQ(run_record::detail::DoubleText(value), Printed(value)) << Printed(value);

    // Any bit pattern, and the sums and means of weights a record is full of.
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        double value;
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (i % 2 == 1) value = static_cast<double>(random() % 10000000) / static_cast<double>(1 + random() % 1000);
        ASSERT_EQ(run_record::detail::DoubleText(value), Printed(value));
    }
    // Whole numbers of every size up to where doubles stop being whole.
    for (int i = 0; i < 100000; ++i) {
        const int bits = 1 + static_cast<int>(random() % 54);
        const auto magnitude = static_cast<std::int64_t>(random() % (std::uint64_t{1} << bits));
        const double whole = static_cast<double>(i % 2 == 0 ? magnitude : -magnitude);
        ASSERT_EQ(run_record::detail::DoubleText(whole), Printed(whole));
    }
}

}  // namespace

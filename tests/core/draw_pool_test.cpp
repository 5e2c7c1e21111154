#include <gtest/gtest.h>

#include <vector>

#include "core/draw_pool.h"
#include "core/random_source.h"

namespace {

// Both trees (fan-out 16 up to 32767 subjects, binary beyond) must behave exactly as
// a list from which the k-th entry is erased, and come back whole on Reset().
TEST(DrawPool, TakesTheKthRemainingSubjectInRosterOrder) {
    core::RandomSource random(12345);
    for (std::uint32_t count : {1u, 2u, 3u, 7u, 15u, 16u, 17u, 255u, 256u, 257u, 1000u, 4096u, 4097u, 32767u, 32768u, 40000u}) {
        core::DrawPool pool(count);
        for (int round = 0; round < 3; ++round) {
            pool.Reset();
            std::vector<std::uint32_t> expected(count);
            for (std::uint32_t i = 0; i < count; ++i) expected[i] = i + 1;
            while (!expected.empty()) {
                ASSERT_EQ(pool.Size(), expected.size() + 1);
                const std::uint32_t slot = 1 + random.Below(static_cast<std::uint32_t>(expected.size()));
                ASSERT_EQ(pool.Take(slot), expected[slot - 1]) << "count " << count;
                expected.erase(expected.begin() + (slot - 1));
            }
            EXPECT_EQ(pool.Size(), 1u);
        }
    }
}

TEST(DrawPool, EmptyPoolHoldsOnlyTheReservedSlot) {
    core::DrawPool pool(0);
    pool.Reset();
    EXPECT_EQ(pool.Size(), 1u);
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "core/draw_pool.h"
#include "core/random_source.h"

namespace {

// Both trees (fan-out 16 up to 32767 subjects, binary beyond) must behave exactly as
// a list from which the k-th entry is erased, and come back whole on Reset().
TEST(DrawPool, TakesTheKthRemainingSubjectInRosterOrder) {
    core::RandomSource random(12345);
    for (std::uint32_t count :
         {1u, 2u, 3u, 7u, 15u, 16u, 17u, 255u, 256u, 257u, 1000u, 4096u, 4097u, 32767u, 32768u, 40000u}) {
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

// Taking every subject at once must take exactly what Take would: from a
// whole pool (the small pools then sit wholly in registers, one lane per
// subject, up to 63 of them) and from one already drawn from, at every width
// of the tree's top and on either side of the change to the binary tree.
TEST(DrawPool, TakingAllAtOnceTakesWhatSingleTakesWould) {
    core::RandomSource random(777);
    for (std::uint32_t count : {0u, 1u, 2u, 15u, 16u, 17u, 62u, 63u, 64u, 65u, 600u, 1007u, 1008u, 1009u, 6000u, 16128u,
                                16129u, 32767u, 32768u}) {
        core::DrawPool pool(count);
        for (std::uint32_t takenFirst : {0u, 1u, 5u}) {
            pool.Reset();
            std::vector<std::uint32_t> expected(count);
            for (std::uint32_t i = 0; i < count; ++i) expected[i] = i + 1;
            for (std::uint32_t n = 0; n < takenFirst && !expected.empty(); ++n) {
                const std::uint32_t slot = 1 + random.Below(static_cast<std::uint32_t>(expected.size()));
                ASSERT_EQ(pool.Take(slot), expected[slot - 1]);
                expected.erase(expected.begin() + (slot - 1));
            }
            std::vector<std::uint32_t> slots, rows;
            std::vector<std::uint32_t> sizes;
            pool.TakeAll(
                [&](std::uint32_t size) {
                    sizes.push_back(size);
                    slots.push_back(1 + random.Below(size - 1));
                    return slots.back();
                },
                [&](std::uint32_t row) { rows.push_back(row); });
            ASSERT_EQ(rows.size(), expected.size()) << "count " << count;
            for (std::size_t n = 0; n < rows.size(); ++n) {
                ASSERT_EQ(sizes[n], expected.size() + 1) << "count " << count << ", take " << n;
                ASSERT_EQ(rows[n], expected[slots[n] - 1]) << "count " << count << ", take " << n;
                expected.erase(expected.begin() + (slots[n] - 1));
            }
            EXPECT_EQ(pool.Size(), 1u);
        }
    }
}

// TakeAllAsWords carries its instructions' target, and so must its caller.
template <class DrawSlot, class Place>
[[gnu::target(CORE_RANK_WORDS_TARGET)]] void TakeAllAsWords(core::DrawPool& pool, DrawSlot&& drawSlot, Place&& place) {
    pool.TakeAllAsWords(drawSlot, place);
}

// Where the processor has what it needs, a whole pool is taken from bit words:
// the same rows as a list from which the k-th entry is erased, at the sizes
// around a word (64), a vector of word counts (1024) and the largest pool
// (8192), and the pool whole again after Reset.
TEST(DrawPool, TakingAWholePoolAsWordsTakesWhatTheListHolds) {
    if (!core::DrawPool::TakesWholePoolsAsWords(1)) GTEST_SKIP() << "no AVX2 with a fast PDEP here";
    core::RandomSource random(4242);
    for (std::uint32_t count : {1u, 2u, 63u, 64u, 65u, 127u, 128u, 600u, 1023u, 1024u, 1025u, 6000u, 8191u, 8192u}) {
        ASSERT_TRUE(core::DrawPool::TakesWholePoolsAsWords(count)) << "count " << count;
        core::DrawPool pool(count);
        for (int round = 0; round < 2; ++round) {
            pool.Reset();
            std::vector<std::uint32_t> expected(count);
            for (std::uint32_t i = 0; i < count; ++i) expected[i] = i + 1;
            std::vector<std::uint32_t> sizes, slots, rows;
            TakeAllAsWords(
                pool,
                [&](std::uint32_t size) {
                    sizes.push_back(size);
                    // The first and last slots, then random ones.
                    const auto drawn = static_cast<std::uint32_t>(sizes.size());
                    slots.push_back(drawn % 7 == 1 ? 1 : drawn % 7 == 2 ? size - 1 : 1 + random.Below(size - 1));
                    return slots.back();
                },
                [&](std::uint32_t row) { rows.push_back(row); });
            ASSERT_EQ(rows.size(), count);
            for (std::size_t n = 0; n < rows.size(); ++n) {
                ASSERT_EQ(sizes[n], expected.size() + 1) << "count " << count << ", take " << n;
                ASSERT_EQ(rows[n], expected[slots[n] - 1]) << "count " << count << ", take " << n;
                expected.erase(expected.begin() + (slots[n] - 1));
            }
            EXPECT_EQ(pool.Size(), 1u);
        }
        // Single takes after a reset find the pool whole.
        pool.Reset();
        ASSERT_EQ(pool.Take(count), count);
        if (count > 1) {
            EXPECT_EQ(pool.Take(1), 1u);
        }
    }
    EXPECT_FALSE(core::DrawPool::TakesWholePoolsAsWords(core::RankWords::kMaxItems + 1));
}

TEST(DrawPool, EmptyPoolHoldsOnlyTheReservedSlot) {
    core::DrawPool pool(0);
    pool.Reset();
    EXPECT_EQ(pool.Size(), 1u);
}

}  // namespace

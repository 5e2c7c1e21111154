/*
 * Pins down the generator's exact sequence. Each draw first advances the 32-bit seed, then returns
 * the high half of the new seed times the bound, so the bound never affects later states.
 */
#include <gtest/gtest.h>

#include "core/random_source.h"

namespace {

TEST(RandomSource, FirstTenStatesAndDrawsFromSeedZero) {
    struct Step {
        std::uint32_t seed, below7, below13;
    };
    const Step steps[] = {
        {0x00000001u, 0, 0}, {0x08088406u, 0, 0}, {0xDC6DAC1Fu, 6, 11}, {0x33DC589Cu, 1, 2}, {0x45DE2B0Du, 1, 3},
        {0xABF18B42u, 4, 8}, {0x5195C04Bu, 2, 4}, {0x296B6D78u, 1, 2},  {0x5F4B0359u, 2, 4}, {0x6CF8F4BEu, 2, 5},
    };
    core::RandomSource by7, by13;
    for (const auto& step : steps) {
        // Draw before reading the seed: each table row holds the state after its draw.
        EXPECT_EQ(by7.Below(7), step.below7);
        EXPECT_EQ(by13.Below(13), step.below13);
        EXPECT_EQ(by7.Seed(), step.seed);
        EXPECT_EQ(by13.Seed(), step.seed);
    }
}

TEST(RandomSource, DrawUsesTheHighHalfOfTheProduct) {
    core::RandomSource source;
    source.Below(1);
    // 134775814 * 31 = 4178050234 stays below 2^32, giving 0; times 32 it is 4312826048, giving 1.
    EXPECT_EQ(source.Below(31), 0u);  // seed 134775814
    core::RandomSource again;
    again.Below(1);
    EXPECT_EQ(again.Below(32), 1u);
}

TEST(RandomSource, BoundsZeroAndOneYieldZeroAndStillAdvance) {
    core::RandomSource source;
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t before = source.Seed();
        EXPECT_EQ(source.Below(i % 2), 0u);
        // Unsigned arithmetic wraps modulo 2^32, as the expected step requires.
        EXPECT_EQ(source.Seed(), before * 134775813u + 1u);
    }
}

TEST(RandomSource, DrawDependsOnlyOnCallNumberAndOwnBound) {
    core::RandomSource mixed, plain;
    mixed.Below(1000);
    mixed.Below(2);
    plain.Below(5);
    plain.Below(5);
    EXPECT_EQ(mixed.Below(13), plain.Below(13));
    EXPECT_EQ(mixed.Seed(), plain.Seed());
}

TEST(RandomSource, ProcessSourceIsShared) {
    // Read the current seed instead of assuming 0, since the shared source keeps its state between
    // draws in the process.
    const std::uint32_t before = core::ProcessRandom().Seed();
    core::RandomBelow(10);
    EXPECT_EQ(core::ProcessRandom().Seed(), core::RandomSource::NextSeed(before));
}

}  // namespace

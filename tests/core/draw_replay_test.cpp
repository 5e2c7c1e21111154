#include "core/draw_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/random_source.h"

namespace {

using core::AttemptSkipper;

// The draws one by one as the dealing makes them: each pool until it is
// empty, a draw of the reserved slot 0 drawn again.
std::uint32_t DrawOneByOne(std::uint32_t seed, std::uint64_t attempts, const std::vector<std::uint32_t>& pools) {
    for (std::uint64_t n = 0; n < attempts; ++n) {
        for (const std::uint32_t size : pools) {
            for (std::uint32_t left = size; left != 0; --left) {
                do {
                    seed = core::RandomSource::NextSeed(seed);
                } while (core::RandomSource::Scale(left + 1, seed) == 0);
            }
        }
    }
    return seed;
}

std::vector<AttemptSkipper::Width> WidthsHere() {
    std::vector<AttemptSkipper::Width> widths{AttemptSkipper::Width::kPlain};
    if (AttemptSkipper::Widest() != AttemptSkipper::Width::kPlain) widths.push_back(AttemptSkipper::Width::kAvx2);
    if (AttemptSkipper::Widest() == AttemptSkipper::Width::kAvx512) widths.push_back(AttemptSkipper::Width::kAvx512);
    return widths;
}

struct ReplayCase {
    std::vector<std::uint32_t> pools;
    std::uint64_t attempts;
    std::uint32_t seed;
};

// Pool sizes on either side of each loop's edge (8 and 32 draws guessed at
// once), large rosters where the long guess is used most, and strata drawn
// one after the other; every width the processor has must give the seed the
// draws one by one give.
TEST(AttemptSkipper, EveryWidthEndsWhereTheDrawsOneByOneEnd) {
    const std::vector<ReplayCase> cases = {
        {{1}, 50, 7},
        {{8}, 400, 1},
        {{9}, 400, 2},
        {{32}, 300, 3},
        {{33}, 300, 4},
        {{34}, 300, 5},
        {{41}, 300, 0xFFFFFFFFu},
        {{600}, 100, 0},
        {{6000}, 40, 12345},
        {{10007}, 20, 99},
        {{40, 3, 500, 33, 1}, 80, 17},
        {{0, 2000, 0, 7}, 30, 23},
    };
    for (const ReplayCase& c : cases) {
        const std::uint32_t expected = DrawOneByOne(c.seed, c.attempts, c.pools);
        const AttemptSkipper skipper(c.pools);
        for (const AttemptSkipper::Width width : WidthsHere()) {
            EXPECT_EQ(skipper.SkipWith(width, c.seed, c.attempts), expected)
                << "pools " << testing::PrintToString(c.pools) << ", width " << static_cast<int>(width);
        }
    }
}

}  // namespace

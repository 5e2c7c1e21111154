#pragma once

// The draw of the slot a dealer takes from its pool, shared by the dealers
// so that every one of them consumes the random sequence alike.

#include <cstdint>

#include "core/random_source.h"

namespace core {

// The slot to take while the pool has poolSize slots (slot 0 reserved):
// advances `seed` once per draw, and draws again while the reserved slot
// comes up.
struct SlotDraw {
    std::uint32_t& seed;
    [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t poolSize) const {
        std::uint32_t slot;
        do {
            seed = RandomSource::NextSeed(seed);
            slot = RandomSource::Scale(poolSize, seed);
        } while (slot == 0);
        return slot;
    }
};

}  // namespace core

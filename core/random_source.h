#pragma once

#include <cstdint>

namespace core {

// 32-bit linear congruential generator: seed = seed * 134775813 + 1 (mod 2^32);
// a draw below n is the high half of the 64-bit product n * seed. Every draw
// advances the seed once, whatever n is.
class RandomSource {
public:
    static constexpr std::uint32_t kMultiplier = 134775813u;
    static constexpr std::uint32_t kIncrement = 1u;

    explicit RandomSource(std::uint32_t seed = 0) : seed_(seed) {}

    static constexpr std::uint32_t NextSeed(std::uint32_t seed) { return seed * kMultiplier + kIncrement; }
    static constexpr std::uint32_t Scale(std::uint32_t n, std::uint32_t seed) {
        return static_cast<std::uint32_t>((std::uint64_t{n} * seed) >> 32);
    }

    std::uint32_t Below(std::uint32_t n) {
        seed_ = NextSeed(seed_);
        return Scale(n, seed_);
    }
    std::uint32_t Seed() const { return seed_; }
    void SetSeed(std::uint32_t seed) { seed_ = seed; }

private:
    std::uint32_t seed_;
};

// The one process-wide source; its seed is 0 when the program starts.
RandomSource& ProcessRandom();

// ProcessRandom().Below(n)
std::uint32_t RandomBelow(std::uint32_t n);

}  // namespace core

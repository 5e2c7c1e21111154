#pragma once

// The draws of attempts replayed without dealing them: which draws hit the
// reserved slot depends on the seeds and the pool sizes alone, never on the
// roster's texts (used by core/best_of_search.cpp to find where attempts start).

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/random_source.h"

namespace core {

// The affine maps of 0 .. 32 steps of the generator: seed_k = A_k * seed + C_k.
struct Steps {
    std::uint32_t a[33];
    std::uint32_t c[33];
    constexpr Steps() : a{1}, c{0} {
        for (int k = 1; k <= 32; ++k) {
            a[k] = a[k - 1] * RandomSource::kMultiplier;
            c[k] = c[k - 1] * RandomSource::kMultiplier + RandomSource::kIncrement;
        }
    }
};
inline constexpr Steps kSteps;

// Whether a draw from `seed` with `poolSize` slots hits the reserved slot 0.
inline bool HitsReserved(std::uint32_t poolSize, std::uint32_t seed) {
    return (std::uint64_t{poolSize} * seed) >> 32 == 0;
}

// An attempt's draws without the dealing: which draws hit the reserved slot
// depends on the seeds and the pool sizes alone.
//
// Eight draws are formed at once from one seed (independent multiplications
// instead of a chain of eight) on the guess that none of them hits slot 0,
// which is rare while the pool is large; at the first one that does, the guess
// resumes right after it. A draw from `seed` with pool P hits slot 0 exactly
// when seed <= (2^32 - 1) / P: one comparison with a bound kept per number of
// subjects placed. The last few draws, where hits are frequent, are made one
// by one without a branch on the hit. Where AVX-512 is there, 32 draws are
// guessed at once while the pool is large: the chain of dependent steps, one
// multiplication and one addition per guess, is what the replay waits on, so
// the longer guess makes large rosters' replay several times faster.
class AttemptSkipper {
public:
    // The processor's instructions the replay is made with; every width gives the same seeds.
    enum class Width { kPlain, kAvx2, kAvx512 };
    static Width Widest() {
        if (__builtin_cpu_supports("avx512f")) return Width::kAvx512;
        if (__builtin_cpu_supports("avx2")) return Width::kAvx2;
        return Width::kPlain;
    }

    explicit AttemptSkipper(std::uint32_t subjects) : AttemptSkipper(std::vector<std::uint32_t>{subjects}) {}

    // Pools drawn one after the other (a design's strata), each until it is empty.
    explicit AttemptSkipper(const std::vector<std::uint32_t>& poolSizes) : hitBound_(HitBounds(poolSizes)) {
        subjects_ = static_cast<std::uint32_t>(hitBound_.size());
        hitBound_.resize(hitBound_.size() + kSpareBounds, 0);
    }

    // By subjects placed: the largest seed whose draw hits the reserved slot.
    static std::vector<std::uint32_t> HitBounds(const std::vector<std::uint32_t>& poolSizes) {
        std::vector<std::uint32_t> bounds;
        for (const std::uint32_t size : poolSizes) {
            for (std::uint32_t placed = 0; placed < size; ++placed) {
                bounds.push_back(0xFFFFFFFFu / (size + 1 - placed));  // pool: size + 1 - placed
            }
        }
        return bounds;
    }

    std::uint32_t Skip(std::uint32_t seed, std::uint64_t attempts) const { return SkipWith(width_, seed, attempts); }

    // With the given instructions, which the processor must have (Widest() or narrower).
    std::uint32_t SkipWith(Width width, std::uint32_t seed, std::uint64_t attempts) const {
        if (subjects_ == 0) return seed;  // an attempt without subjects makes no draw
        switch (width) {
            case Width::kAvx512: return SkipWithAvx512(seed, attempts);
            case Width::kAvx2: return SkipWithAvx2(seed, attempts);
            case Width::kPlain: break;
        }
        return SkipPlain(seed, attempts);
    }

private:
    static constexpr std::uint32_t kSpareBounds = 32;  // for the widest loads past the last subject

    // Two sets of 16 draws formed from one seed; at the first hit the guess
    // resumes after it, as in SkipWithAvx2. The narrower loops finish the
    // attempt, where hits come more often than a long guess pays for.
    [[gnu::noinline, gnu::target("avx512f,avx2")]] std::uint32_t SkipWithAvx512(std::uint32_t seed,
                                                                                std::uint64_t attempts) const {
        const __m512i aLow = _mm512_loadu_si512(&kSteps.a[1]);
        const __m512i cLow = _mm512_loadu_si512(&kSteps.c[1]);
        const __m512i aHigh = _mm512_loadu_si512(&kSteps.a[17]);
        const __m512i cHigh = _mm512_loadu_si512(&kSteps.c[17]);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kSteps.a[1]));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kSteps.c[1]));
        for (std::uint64_t n = 0; n < attempts; ++n) {
            std::uint32_t placed = 0;
            while (placed + 33 <= subjects_) {  // 32 draws cannot complete the attempt
                const __m512i seeds = _mm512_set1_epi32(static_cast<int>(seed));
                const __m512i low = _mm512_add_epi32(_mm512_mullo_epi32(seeds, aLow), cLow);
                const __m512i high = _mm512_add_epi32(_mm512_mullo_epi32(seeds, aHigh), cHigh);
                const __mmask16 hitLow = _mm512_cmple_epu32_mask(low, _mm512_loadu_si512(&hitBound_[placed]));
                const __mmask16 hitHigh = _mm512_cmple_epu32_mask(high, _mm512_loadu_si512(&hitBound_[placed + 16]));
                const std::uint32_t mask = std::uint32_t{hitLow} | (std::uint32_t{hitHigh} << 16);
                if (mask == 0) [[likely]] {
                    seed = seed * kSteps.a[32] + kSteps.c[32];
                    placed += 32;
                } else {
                    const auto taken = static_cast<unsigned>(__builtin_ctz(mask));
                    seed = seed * kSteps.a[taken + 1] + kSteps.c[taken + 1];
                    placed += taken;
                }
            }
            while (placed + 9 <= subjects_) {
                const __m256i seeds =
                    _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(seed)), a), c);
                const __m256i bounds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&hitBound_[placed]));
                const __m256i hit = _mm256_cmpeq_epi32(_mm256_max_epu32(seeds, bounds), bounds);
                const auto mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
                if (mask == 0) [[likely]] {
                    seed = seed * kSteps.a[8] + kSteps.c[8];
                    placed += 8;
                } else {
                    const auto taken = static_cast<unsigned>(__builtin_ctz(mask));
                    seed = seed * kSteps.a[taken + 1] + kSteps.c[taken + 1];
                    placed += taken;
                }
            }
            seed = FinishAttempt(seed, placed);
        }
        return seed;
    }

    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t SkipWithAvx2(std::uint32_t seed,
                                                                      std::uint64_t attempts) const {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kSteps.a[1]));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kSteps.c[1]));
        for (std::uint64_t n = 0; n < attempts; ++n) {
            std::uint32_t placed = 0;
            while (placed + 9 <= subjects_) {  // eight draws cannot complete the attempt
                const __m256i seeds =
                    _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(seed)), a), c);
                const __m256i bounds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&hitBound_[placed]));
                const __m256i hit = _mm256_cmpeq_epi32(_mm256_max_epu32(seeds, bounds), bounds);
                const auto mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
                // A branch, not a selection: the guess runs ahead on the
                // next seed while the comparisons are still being made.
                if (mask == 0) [[likely]] {
                    seed = seed * kSteps.a[8] + kSteps.c[8];
                    placed += 8;
                } else {
                    // Draws before the first hit place a subject each; the hit only consumes its value.
                    const auto taken = static_cast<unsigned>(__builtin_ctz(mask));
                    seed = seed * kSteps.a[taken + 1] + kSteps.c[taken + 1];
                    placed += taken;
                }
            }
            seed = FinishAttempt(seed, placed);
        }
        return seed;
    }

    std::uint32_t SkipPlain(std::uint32_t seed, std::uint64_t attempts) const {
        for (std::uint64_t n = 0; n < attempts; ++n) {
            std::uint32_t placed = 0;
            while (placed + 9 <= subjects_) {
                unsigned mask = 0;
                for (unsigned k = 0; k < 8; ++k) {
                    const std::uint32_t s = seed * kSteps.a[k + 1] + kSteps.c[k + 1];
                    mask |= static_cast<unsigned>(s <= hitBound_[placed + k]) << k;
                }
                if (mask == 0) [[likely]] {
                    seed = seed * kSteps.a[8] + kSteps.c[8];
                    placed += 8;
                } else {
                    const auto taken = static_cast<unsigned>(__builtin_ctz(mask));
                    seed = seed * kSteps.a[taken + 1] + kSteps.c[taken + 1];
                    placed += taken;
                }
            }
            seed = FinishAttempt(seed, placed);
        }
        return seed;
    }

    [[gnu::always_inline]] std::uint32_t FinishAttempt(std::uint32_t seed, std::uint32_t placed) const {
        while (placed < subjects_) {
            seed = RandomSource::NextSeed(seed);
            placed += seed > hitBound_[placed] ? 1u : 0u;
        }
        return seed;
    }

    std::uint32_t subjects_;
    std::vector<std::uint32_t> hitBound_;  // by subjects placed; kSpareBounds spare entries for the wide loads
    Width width_ = Widest();
};

// The seed after `draws` draws from `seed`: the generator's affine map raised
// to that power by squaring.
inline std::uint32_t SeedAfterDraws(std::uint32_t seed, std::uint64_t draws) {
    std::uint32_t a = 1, c = 0;
    std::uint32_t stepA = RandomSource::kMultiplier, stepC = RandomSource::kIncrement;
    for (; draws != 0; draws >>= 1) {
        if (draws & 1) {
            a *= stepA;
            c = c * stepA + stepC;
        }
        stepC = stepC * stepA + stepC;
        stepA *= stepA;
    }
    return a * seed + c;
}

struct AttemptStart {
    std::uint64_t draw = 0;  // draws made before the attempt, from the search's start
    std::uint32_t seed = 0;
};

// The first attempt start from which on all phases followed from draw `from`
// agree; nothing when they do not agree within `limit` draws.
// `hitBound` (AttemptSkipper::HitBounds) gives, by subjects placed, the
// largest seed whose draw hits the reserved slot; at most 255 subjects.
inline std::optional<AttemptStart> FindCertainStart(std::uint32_t seedAtFrom, std::uint64_t from,
                                                    const std::vector<std::uint32_t>& hitBound, std::uint64_t limit) {
    const auto subjects = static_cast<std::uint32_t>(hitBound.size());
    // The distinct phases followed, in increasing order. A draw moves each on
    // by one or not at all, so the order stays and phases that meet are
    // neighbours (with one pool they meet soon: a draw that hits with a
    // larger pool hits with every smaller one), and only the last can come
    // round to 0 and become the first.
    std::vector<std::uint8_t> phases(subjects);
    for (std::uint32_t p = 0; p < subjects; ++p) phases[p] = static_cast<std::uint8_t>(p);
    std::uint32_t seed = seedAtFrom;
    std::uint64_t draw = from;
    while (phases.size() > 1) {
        if (draw - from >= limit) return std::nullopt;
        seed = RandomSource::NextSeed(seed);
        ++draw;
        for (std::uint8_t& p : phases) p = static_cast<std::uint8_t>(p + (seed > hitBound[p] ? 1 : 0));
        if (phases.back() == subjects) {
            phases.back() = 0;
            std::rotate(phases.begin(), phases.end() - 1, phases.end());
        }
        phases.erase(std::unique(phases.begin(), phases.end()), phases.end());
    }
    // One phase now: on to where its attempt places its last subject, which
    // is where the next attempt starts (a phase of 0 may follow hits of the
    // reserved slot, and those draws belong to the attempt).
    for (std::uint32_t p = phases[0];;) {
        seed = RandomSource::NextSeed(seed);
        ++draw;
        if (seed > hitBound[p] && ++p == subjects) return AttemptStart{draw, seed};
    }
}

inline std::optional<AttemptStart> FindCertainStart(std::uint32_t seedAtFrom, std::uint64_t from,
                                                    std::uint32_t subjects, std::uint64_t limit) {
    return FindCertainStart(seedAtFrom, from, AttemptSkipper::HitBounds({subjects}), limit);
}

}  // namespace core

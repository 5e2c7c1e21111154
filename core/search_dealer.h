#pragma once

// The dealing of the best-of search: attempts dealt as the grouping run deals
// them, each from the seed it starts at (used by core/best_of_search.cpp).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/attempt_score.h"
#include "core/balance_test.h"
#include "core/draw_pool.h"
#include "core/extended.h"
#include "core/run_error.h"
#include "core/search_subject.h"

namespace core {

// Deals attempts as the grouping run does: the same draws, the same takes from
// the pool, the same additions in the same order; only the sums and the picks
// of the latest attempt are kept.
class SearchDealer {
public:
    explicit SearchDealer(const SearchSubject& subject)
        : roster_(*subject.roster),
          groupCount_(static_cast<std::uint32_t>(subject.groupCount)),
          tolerance_(subject.tolerance),
          pool_(roster_.Count()),
          picks_(roster_.Count()),
          sums_(std::min<std::uint32_t>(groupCount_, roster_.Count())) {}

    // Deals from `seed` until the pool is empty; returns the seed after. A
    // decimal sum's overflow throws, with placed_ and seedAtError_ telling how far it got.
    template <WeightReading kWeights>
    std::uint32_t Deal(std::uint32_t seed) {
        pool_.Reset();
        std::fill(sums_.begin(), sums_.end(), 0.0);
        if constexpr (kWeights == WeightReading::kDecimal) {
            return DealAddingEach(seed);
        } else {
            if (addWhileDrawing_) return withAvx2_ ? DrawPicksWithAvx2<true>(seed) : DrawPicksPlain<true>(seed);
            seed = withAvx2_ ? DrawPicksWithAvx2<false>(seed) : DrawPicksPlain<false>(seed);
            std::uint32_t group = 0;
            for (const std::uint32_t row : picks_) {
                sums_[group] = AddWeight(sums_[group], roster_.Weight(row));
                if (++group == groupCount_) group = 0;
            }
            return seed;
        }
    }

    // Scores the attempt just dealt; a zero divisor throws.
    Extended Score() const { return MeasureScore(sums_, groupCount_, tolerance_); }

    const std::vector<std::uint32_t>& Picks() const { return picks_; }
    const std::vector<double>& Sums() const { return sums_; }
    std::size_t PlacedBeforeError() const { return placedBeforeError_; }
    std::uint32_t SeedAtError() const { return seedAtError_; }

private:
    template <bool kAddingWeights>
    [[gnu::always_inline]] std::uint32_t DrawPicks(std::uint32_t seed) {
        std::uint32_t* pick = picks_.data();
        std::uint32_t group = 0;
        pool_.TakeAll(
            [&seed](std::uint32_t poolSize) {
                std::uint32_t slot;
                do {  // the reserved slot 0 is drawn again, each draw consuming a value
                    seed = RandomSource::NextSeed(seed);
                    slot = RandomSource::Scale(poolSize, seed);
                } while (slot == 0);
                return slot;
            },
            [&](std::uint32_t row) {
                *pick++ = row;
                if constexpr (kAddingWeights) {
                    sums_[group] = AddWeight(sums_[group], roster_.Weight(row));
                    if (++group == groupCount_) group = 0;
                }
            });
        return seed;
    }
    template <bool kAddingWeights>
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DrawPicksWithAvx2(std::uint32_t seed) {
        return DrawPicks<kAddingWeights>(seed);
    }
    template <bool kAddingWeights>
    [[gnu::noinline]] std::uint32_t DrawPicksPlain(std::uint32_t seed) {
        return DrawPicks<kAddingWeights>(seed);
    }

    std::uint32_t DealAddingEach(std::uint32_t seed) {
        std::uint32_t group = 0;
        for (std::uint32_t& pick : picks_) {
            const std::uint32_t poolSize = pool_.Size();
            std::uint32_t slot;
            do {
                seed = RandomSource::NextSeed(seed);
                slot = RandomSource::Scale(poolSize, seed);
            } while (slot == 0);
            pick = pool_.Take(slot);
            try {
                sums_[group] = AddDecimalWeight(sums_[group], roster_.DecimalWeight(pick));
            } catch (const RunError&) {
                placedBeforeError_ = static_cast<std::size_t>(&pick - picks_.data()) + 1;
                seedAtError_ = seed;
                throw;
            }
            if (++group == groupCount_) group = 0;
        }
        return seed;
    }

    const RosterSnapshot& roster_;
    std::uint32_t groupCount_;
    double tolerance_;
    DrawPool pool_;
    std::vector<std::uint32_t> picks_;
    std::vector<double> sums_;
    bool withAvx2_ = __builtin_cpu_supports("avx2");
    bool addWhileDrawing_ = roster_.Count() < 64;
    std::size_t placedBeforeError_ = 0;
    std::uint32_t seedAtError_ = 0;
};

}  // namespace core

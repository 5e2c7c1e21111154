#pragma once

// One attempt's dealing, the same for the grouping run and the best-of search:
// the draws, the takes from the pool and the additions of the weights to the
// group sums, in the run's order. Only the latest attempt's picks and sums are kept.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/balance_test.h"
#include "core/draw_pool.h"
#include "core/random_source.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "core/run_parameters.h"

namespace core {

class PlainDealer {
public:
    PlainDealer(const RosterSnapshot& roster, std::uint32_t groupCount)
        : roster_(roster),
          groupCount_(groupCount),
          pool_(roster.Count()),
          picks_(roster.Count()),
          // Groups past the subjects never receive one and stay at 0.
          sums_(std::min<std::uint32_t>(groupCount_, roster.Count())) {}

    // Draws from `seed` until the pool is empty; returns the seed after. A
    // decimal sum's overflow throws, with PlacedBeforeError() and SeedAtError()
    // telling how far the dealing got.
    template <WeightReading kWeights>
    std::uint32_t Deal(std::uint32_t seed) {
        pool_.Reset();
        std::fill(sums_.begin(), sums_.end(), 0.0);
        if constexpr (kWeights == WeightReading::kDecimal) {
            return DealAddingEach(seed);
        } else if (sumsExact_) {
            std::fill(exactSums_.begin(), exactSums_.end(), 0);
            // Below 64 subjects RankTree takes the pool from registers alone, faster still.
            if (takesAsWords_) {
                seed = DrawPicksAsWords<ExactPlacement>(seed);
            } else {
                seed = withAvx2_ ? DrawPicksWithAvx2<ExactPlacement>(seed) : DrawPicksPlain<ExactPlacement>(seed);
            }
            for (std::size_t group = 0; group < sums_.size(); ++group) {
                sums_[group] = static_cast<double>(exactSums_[group]);
            }
            return seed;
        } else {
            if (addWhileDrawing_) {
                return withAvx2_ ? DrawPicksWithAvx2<Placement<true>>(seed) : DrawPicksPlain<Placement<true>>(seed);
            }
            seed = withAvx2_ ? DrawPicksWithAvx2<Placement<false>>(seed) : DrawPicksPlain<Placement<false>>(seed);
            // The weights are added once the picks are known, in dealing order:
            // the same additions, kept off the draws' chain of dependent steps.
            std::uint32_t group = 0;
            for (const std::uint32_t row : picks_) {
                sums_[group] = AddWeight(sums_[group], roster_.Weight(row));
                if (++group == groupCount_) group = 0;
            }
            return seed;
        }
    }

    // Roster row of each placement of the latest attempt, in dealing order.
    const std::vector<std::uint32_t>& Picks() const { return picks_; }
    // The latest attempt's group sums, one per group that received a subject.
    const std::vector<double>& Sums() const { return sums_; }
    std::uint32_t GroupCount() const { return groupCount_; }

    // After a decimal sum overflowed in Deal: the placements made, the
    // overflowing one included, and the seed after the draws made so far.
    std::size_t PlacedBeforeError() const { return placedBeforeError_; }
    std::uint32_t SeedAtError() const { return seedAtError_; }
    // Whether a dealing counting decimals ever ran to its end (its picks then
    // fill picks_ beyond an interrupted one's).
    bool CompletedOnce() const { return completedOnce_; }

private:
    static bool AbsoluteWeightsWithin(const RosterSnapshot& roster, std::uint64_t limit) {
        std::uint64_t total = 0;
        for (std::uint32_t subject = 1; subject <= roster.Count(); ++subject) {
            const std::int64_t weight = roster.Weight(subject);
            total += static_cast<std::uint64_t>(weight < 0 ? -weight : weight);  // below 2^31 each: no overflow
            if (total > limit) return false;
        }
        return true;
    }

    // The draw of a slot while the pool has poolSize slots.
    struct SlotDraw {
        std::uint32_t& seed;
        [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t poolSize) const {
            std::uint32_t slot;
            do {  // the reserved slot 0 is drawn again, each draw consuming a value
                seed = RandomSource::NextSeed(seed);
                slot = RandomSource::Scale(poolSize, seed);
            } while (slot == 0);
            return slot;
        }
    };
    // The placement of each row drawn, in dealing order, with kAddingWeights
    // also adding its weight to its group's sum.
    template <bool kAddingWeights>
    struct Placement {
        std::uint32_t* pick;
        PlainDealer& dealer;
        std::uint32_t group = 0;
        explicit Placement(PlainDealer& of) : pick(of.picks_.data()), dealer(of) {}
        [[gnu::always_inline]] void operator()(std::uint32_t row) {
            *pick++ = row;
            if constexpr (kAddingWeights) {
                dealer.sums_[group] = AddWeight(dealer.sums_[group], dealer.roster_.Weight(row));
                if (++group == dealer.groupCount_) group = 0;
            }
        }
    };
    // The placement adding each weight to its group's integer sum as it is drawn.
    struct ExactPlacement {
        std::uint32_t* pick;
        std::int64_t* sums;
        const std::int32_t* weights;  // Weight(s) is weights[s - 1]
        std::uint32_t groupCount;
        std::uint32_t group = 0;
        explicit ExactPlacement(PlainDealer& of)
            : pick(of.picks_.data()),
              sums(of.exactSums_.data()),
              weights(of.roster_.Weights()),
              groupCount(static_cast<std::uint32_t>(of.exactSums_.size())) {}
        [[gnu::always_inline]] void operator()(std::uint32_t row) {
            *pick++ = row;
            sums[group] += weights[row - 1];
            if (++group == groupCount) group = 0;
        }
    };

    // Draws every subject of the attempt into picks_; returns the seed after.
    template <class Place>
    [[gnu::always_inline]] std::uint32_t DrawPicks(std::uint32_t seed) {
        pool_.TakeAll(SlotDraw{seed}, Place(*this));
        return seed;
    }
    // The same steps, encoded for the processors that have AVX2: its
    // three-operand forms spare the copies that SSE2's forms need. The
    // additions of the weights stay x87 instructions on long double in both.
    template <class Place>
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DrawPicksWithAvx2(std::uint32_t seed) {
        return DrawPicks<Place>(seed);
    }
    template <class Place>
    [[gnu::noinline]] std::uint32_t DrawPicksPlain(std::uint32_t seed) {
        return DrawPicks<Place>(seed);
    }
    // The same takes from a whole pool, by RankWords (see draw_pool.h).
    template <class Place>
    [[gnu::noinline, gnu::target(CORE_RANK_WORDS_TARGET)]] std::uint32_t DrawPicksAsWords(std::uint32_t seed) {
        pool_.TakeAllAsWords(SlotDraw{seed}, Place(*this));
        return seed;
    }

    // A sum of decimals can overflow part way, which must stop the dealing
    // right after that subject's draw: each weight is added as it is drawn.
    std::uint32_t DealAddingEach(std::uint32_t seed) {
        std::uint32_t group = 0;
        for (std::uint32_t& pick : picks_) {
            const std::uint32_t poolSize = pool_.Size();
            std::uint32_t slot;
            do {  // the reserved slot 0 is drawn again, each draw consuming a value
                seed = RandomSource::NextSeed(seed);
                slot = RandomSource::Scale(poolSize, seed);
            } while (slot == 0);
            pick = pool_.Take(slot);
            try {
                sums_[group] = AddDecimalWeight(sums_[group], roster_.DecimalWeight(pick));
            } catch (const RunError&) {
                // The subject was placed (its cells written) before its weight was added.
                placedBeforeError_ = static_cast<std::size_t>(&pick - picks_.data()) + 1;
                seedAtError_ = seed;
                throw;
            }
            if (++group == groupCount_) group = 0;
        }
        completedOnce_ = true;
        return seed;
    }

    const RosterSnapshot& roster_;
    std::uint32_t groupCount_;
    DrawPool pool_;
    std::vector<std::uint32_t> picks_;  // roster row of each placement, in dealing order
    std::vector<double> sums_;
    bool withAvx2_ = __builtin_cpu_supports("avx2");
    // A pool this small is drawn from registers alone: each draw's steps are
    // short enough to add its weight right away.
    bool addWhileDrawing_ = roster_.Count() < 64;
    // Integer sums whose every partial sum a double holds exactly: then each
    // extended addition rounded to a double is the integer addition itself,
    // and a group's sum is its integer sum. So whenever the absolute weights
    // add up to at most 2^53.
    std::vector<std::int64_t> exactSums_ = std::vector<std::int64_t>(sums_.size());
    bool sumsExact_ = AbsoluteWeightsWithin(roster_, std::uint64_t{1} << 53);
    bool takesAsWords_ = roster_.Count() >= 64 && DrawPool::TakesWholePoolsAsWords(roster_.Count());
    bool completedOnce_ = false;
    std::size_t placedBeforeError_ = 0;
    std::uint32_t seedAtError_ = 0;
};

}  // namespace core

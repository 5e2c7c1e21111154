#pragma once

// The dealing of a run with a design (core/design_run.h defines it): the
// strata's pools one after the other, every quantity's sums. Shared by the
// designed run and the best-of search, so both deal exactly alike.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/attempt_score.h"
#include "core/balance_test.h"
#include "core/design_reading.h"
#include "core/draw_pool.h"
#include "core/extended.h"
#include "core/random_source.h"
#include "core/result_table.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "core/run_parameters.h"
#include "core/slot_draw.h"
#include "core/small_pool.h"

namespace core {

namespace stratified {
inline constexpr Extended kInfinite = std::numeric_limits<Extended>::infinity();

// The largest deviation the rule looks at, for the closest attempt: never
// raises; a zero divisor counts as infinitely far.
inline Extended LargestDeviation(BalanceRule rule, std::span<const double> sums, std::int64_t groupCount) {
    if (groupCount < 2) return 0;
    const auto stored = static_cast<std::int64_t>(sums.size());
    auto at = [&](std::int64_t g) { return g < stored ? sums[static_cast<std::size_t>(g)] : 0.0; };
    if (rule == BalanceRule::kEveryPair) {
        for (std::int64_t g = 0; g < groupCount; ++g) {
            if (at(g) == 0.0 || !std::isfinite(at(g))) return kInfinite;
        }
        return FindWidestPair(sums.first(static_cast<std::size_t>(groupCount))).deviation;
    }
    Extended largest = 0;
    for (std::int64_t p = 0; p + 1 < groupCount; ++p) {
        if (at(p + 1) == 0.0) return kInfinite;
        largest = std::max(largest, PairDeviation(at(p), at(p + 1)));
    }
    return largest;
}

inline Extended Distance(Extended deviation, double tolerance);

// Distance(LargestDeviation(...), tolerance), or, as soon as one pair's
// distance reaches `bound`, that distance: the distance grows with the
// deviation, so the largest reaches the bound too and the rest need not be
// divided (the neighbouring groups' pairs, taken in order).
inline Extended DistanceUpTo(BalanceRule rule, std::span<const double> sums, std::int64_t groupCount, double tolerance,
                             Extended bound) {
    if (rule == BalanceRule::kEveryPair || groupCount < 2) {
        return Distance(LargestDeviation(rule, sums, groupCount), tolerance);
    }
    const auto stored = static_cast<std::int64_t>(sums.size());
    auto at = [&](std::int64_t g) { return g < stored ? sums[static_cast<std::size_t>(g)] : 0.0; };
    Extended largest = 0;
    for (std::int64_t p = 0; p + 1 < groupCount; ++p) {
        const Extended distance = at(p + 1) == 0.0 ? kInfinite : Distance(PairDeviation(at(p), at(p + 1)), tolerance);
        if (distance >= bound) return distance;
        largest = std::max(largest, distance);
    }
    return largest;
}

inline Extended Distance(Extended deviation, double tolerance) {
    if (tolerance > 0) return deviation / tolerance;
    return deviation > tolerance ? kInfinite : 0;
}

}  // namespace stratified

// Deals the strata of one attempt and keeps the sums of every quantity: the
// weight (quantity 0) and the measures (1 ..), overall and, when asked, per
// stratum. Allocates only when built.
//
// A whole-number quantity whose values' magnitudes add up to at most 2^53 is
// summed in 64-bit integers: every partial sum of it is then an integer the
// double holds exactly, so the extended additions stored back as doubles
// give the same sums, and one integer addition is cheaper. The others are
// added as the run adds decimals.
class StratifiedDealer {
public:
    StratifiedDealer(const RosterSnapshot& roster, const DesignReading& reading, WeightReading weights,
                     std::int32_t groupCount, bool withinStrata)
        : groupCount_(static_cast<std::uint32_t>(groupCount)),
          quantities_(1 + reading.measures.size()),
          storedGroups_(std::min<std::uint32_t>(groupCount_, roster.Count())),
          picks_(roster.Count()),
          sums_(quantities_ * storedGroups_) {
        const std::uint32_t subjects = roster.Count();
        // Positions: the strata's rows one stratum after the other, so that a
        // draw's place in its stratum gives its position by one addition.
        positionRow_.reserve(subjects);
        for (const auto& rows : reading.rowsOfStratum) {
            stratumStart_.push_back(static_cast<std::uint32_t>(positionRow_.size()));
            positionRow_.insert(positionRow_.end(), rows.begin(), rows.end());
        }
        if (reading.strata.empty()) {
            for (std::uint32_t row = 1; row <= subjects; ++row) positionRow_.push_back(row);
        }
        values_.resize(static_cast<std::size_t>(subjects) * quantities_);
        for (std::uint32_t position = 0; position < subjects; ++position) {
            const std::uint32_t subject = positionRow_[position];
            double* values = &values_[position * quantities_];
            values[0] = weights == WeightReading::kDecimal ? roster.DecimalWeight(subject) : roster.Weight(subject);
            // A drawn subject counts the values of the first row with its ID, as its weight does.
            const std::uint32_t counted = roster.CountedRow(subject);
            for (std::size_t m = 0; m < reading.measures.size(); ++m)
                values[1 + m] = reading.measures[m].values[counted - 1];
        }
        for (std::size_t k = 0; k < quantities_; ++k) {
            const WeightReading reading_k = k == 0 ? weights : reading.measures[k - 1].reading;
            bool exact = reading_k == WeightReading::kWholeNumber;
            long double magnitudes = 0;
            for (std::uint32_t subject = 0; exact && subject < subjects; ++subject) {
                magnitudes += std::fabs(static_cast<long double>(values_[subject * quantities_ + k]));
            }
            exact = exact && magnitudes <= 9007199254740992.0L;  // 2^53
            (exact ? wholeQuantities_ : decimalQuantities_).push_back(k);
        }
        mayOverflow_ = !decimalQuantities_.empty();
        const std::size_t whole = wholeQuantities_.size(), decimal = decimalQuantities_.size();
        wholeValues_.resize(static_cast<std::size_t>(subjects) * whole);
        decimalValues_.resize(static_cast<std::size_t>(subjects) * decimal);
        for (std::uint32_t subject = 0; subject < subjects; ++subject) {
            for (std::size_t j = 0; j < whole; ++j) {
                wholeValues_[subject * whole + j] =
                    static_cast<std::int64_t>(values_[subject * quantities_ + wholeQuantities_[j]]);
            }
            for (std::size_t j = 0; j < decimal; ++j) {
                decimalValues_[subject * decimal + j] = values_[subject * quantities_ + decimalQuantities_[j]];
            }
        }
        dealtWhole_.resize(storedGroups_ * whole);
        dealtDecimal_.resize(storedGroups_ * decimal);
        bool addWithinStrata = false;
        if (reading.strata.empty()) {
            pools_.emplace_back(subjects);
        } else {
            for (const auto& rows : reading.rowsOfStratum) {
                pools_.emplace_back(static_cast<std::uint32_t>(rows.size()));
                rowsOfStratum_.push_back(&rows);
            }
            if (withinStrata) {
                addWithinStrata = true;
                strataSums_.resize(pools_.size() * quantities_ * groupCount_);
                strataWhole_.resize(pools_.size() * groupCount_ * whole);
                strataDecimal_.resize(pools_.size() * groupCount_ * decimal);
            }
        }
        // As the plain run decides it, where the pools sit in registers.
        addWhileDrawing_ = !addWithinStrata && subjects < 64;
        PreparePackedSums(subjects, addWithinStrata);
    }

    // Draws every stratum of the attempt, adding every quantity in dealing
    // order; returns the seed after the draws. A decimal sum that leaves the
    // double range throws RunError(kFloatOverflow), with SeedAtError() the
    // seed right after the draw of the subject whose value overflowed.
    std::uint32_t Deal(std::uint32_t seed) {
        const std::uint32_t seedAtStart = seed;
        const std::uint32_t seedOfAttemptBefore = seedOfLastAttempt_;
        seedOfLastAttempt_ = seed;
        if (packedStride_ != 0) {
            seed = DealPackedForStride(seed);
            completedOnce_ = true;
            return seed;
        }
        if (addWhileDrawing_) {
            seed = AddWhileDrawingForCounts(seed);
        } else {
            seed = withAvx2_ ? DrawPicksWithAvx2(seed) : DrawPicksPlain(seed);
            AddPicksForCounts();
        }
        if (mayOverflow_ && AnySumInfinite()) [[unlikely]]
            FindOverflow(seedAtStart, seedOfAttemptBefore);
        // Dealt group by group, tested quantity by quantity.
        const std::size_t whole = wholeQuantities_.size(), decimal = decimalQuantities_.size();
        LayOutForTests(dealtWhole_.data(), dealtDecimal_.data(), storedGroups_, sums_.data());
        for (std::size_t s = 0; s < StrataTested(); ++s) {
            LayOutForTests(strataWhole_.data() + s * groupCount_ * whole,
                           strataDecimal_.data() + s * groupCount_ * decimal, groupCount_,
                           strataSums_.data() + s * quantities_ * groupCount_);
        }
        completedOnce_ = true;
        return seed;
    }

    std::uint32_t SeedAtError() const { return seedAtError_; }
    // After an overflow in the first attempt this dealer deals: the placements made before it.
    std::size_t PlacedBeforeError() const { return placedBeforeError_; }

    // The best-of search's score of the attempt just dealt: every test's
    // MeasureScore (every pair divided, over its tolerance), the largest of
    // them; the tests taken in the order Passes takes them, so that the first
    // zero divisor among them raises its error.
    Extended Score(const std::vector<double>& tolerances) const {
        Extended score = 0;
        for (std::size_t k = 0; k < quantities_; ++k) {
            score = std::max(score, MeasureScore(OverallSums(k), groupCount_, tolerances[k]));
        }
        for (std::size_t s = 0; s < StrataTested(); ++s) {
            for (std::size_t k = 0; k < quantities_; ++k) {
                score = std::max(score, MeasureScore(StratumSums(s, k), groupCount_, tolerances[k]));
            }
        }
        return score;
    }

    // The weight's group sums of the attempt just dealt.
    std::vector<double> WeightSums() const {
        const std::span<const double> sums = OverallSums(0);
        return std::vector<double>(sums.begin(), sums.end());
    }

    // Each test in order: the weight, each measure, then per stratum each
    // quantity. On a failure, failedTest_ names the test that failed.
    bool Passes(BalanceRule rule, const std::vector<double>& tolerances) {
        for (std::size_t k = 0; k < quantities_; ++k) {
            if (!PassesTest(rule, OverallSums(k), groupCount_, tolerances[k])) return Failed(0, k);
        }
        for (std::size_t s = 0; s < StrataTested(); ++s) {
            for (std::size_t k = 0; k < quantities_; ++k) {
                if (!PassesTest(rule, StratumSums(s, k), groupCount_, tolerances[k])) return Failed(s + 1, k);
            }
        }
        return true;
    }

    // After a failed attempt: its distance and each quantity's largest
    // deviation. With a bound it stops as soon as the distance reaches it
    // (the attempt is no closer), leaving `largest` incomplete; the test that
    // failed is looked at first, as it is the likeliest to reach it.
    Extended Measure(BalanceRule rule, const std::vector<double>& tolerances, std::vector<Extended>& largest,
                     const Extended* bound) const {
        const auto [failedSet, failedQuantity] = failedTest_;
        const auto sumsOf = [&](std::size_t set, std::size_t k) {
            return set == 0 ? OverallSums(k) : StratumSums(set - 1, k);
        };
        if (bound) {
            const Extended failed = stratified::DistanceUpTo(rule, sumsOf(failedSet, failedQuantity), groupCount_,
                                                             tolerances[failedQuantity], *bound);
            if (failed >= *bound) return failed;
        }
        Extended distance = 0;
        largest.assign(quantities_, 0);
        for (std::size_t k = 0; k < quantities_; ++k) {
            for (std::size_t set = 0; set <= StrataTested(); ++set) {
                largest[k] = std::max(largest[k], stratified::LargestDeviation(rule, sumsOf(set, k), groupCount_));
            }
            distance = std::max(distance, stratified::Distance(largest[k], tolerances[k]));
            if (bound && distance >= *bound) return distance;
        }
        return distance;
    }

    // The roster row of each placement, in dealing order.
    std::vector<std::uint32_t> Picks() const {
        std::vector<std::uint32_t> rows(picks_.size());
        for (std::size_t n = 0; n < picks_.size(); ++n) rows[n] = positionRow_[picks_[n] - 1];
        return rows;
    }

    void WriteAllocation(const RosterSnapshot& roster, ResultTable& result) const {
        WriteAllocation(roster, result, picks_.size());
    }

    // The cells a dealing stopped by an error leaves: its placements so far,
    // and beyond them those of the attempt before, which stay in the table.
    void WriteInterruptedAllocation(const RosterSnapshot& roster, ResultTable& result) const {
        WriteAllocation(roster, result, completedOnce_ ? picks_.size() : placedBeforeError_);
    }

private:
    static constexpr std::size_t kAnyCount = 255;

    // ---- Every quantity in one vector addition ------------------------------
    //
    // An extended addition stored back as a double is the double addition of
    // the same operands whenever the extended sum is exact: both then round
    // the exact sum once, to nearest. It is exact for every addition of an
    // attempt when a quantity's values are all multiples of 2^m (m: the
    // lowest set bit of any of them) and the largest magnitudes one group can
    // receive (as many as its members) add up to less than 2^(m + 63) and
    // half the double range: every partial sum of a group is then a
    // multiple of 2^m (a rounding to a double whose last bit is at least 2^m
    // keeps that), below 2^(m + 64) even with the roundings, so each sum
    // holds in the extended 64-bit significand; and no sum can leave the
    // double range. That holds for
    // whole numbers as for decimals of a lab's measures (tumour volumes of
    // 100.0 to 499.9 have m = -46 and sums far below 2^17). Then each
    // subject's quantities, side by side, are added to its group's sums (and
    // its stratum's) by one or two vector additions, in dealing order.
    // Otherwise the additions above are used.
    using PackedPair = double __attribute__((vector_size(16)));
    using PackedQuad = double __attribute__((vector_size(32)));

    // A group receives at most `members` subjects: its sums (and its
    // strata's) stay within the magnitudes of the `members` largest values.
    static bool ExtendedAdditionsAreExact(const std::vector<double>& values, std::size_t stride, std::size_t k,
                                          std::uint32_t subjects, std::uint32_t members) {
        int lowestBit = std::numeric_limits<int>::max();
        std::vector<double> magnitudeOf;
        magnitudeOf.reserve(subjects);
        for (std::uint32_t subject = 0; subject < subjects; ++subject) {
            const double value = values[subject * stride + k];
            if (!std::isfinite(value)) return false;
            if (value == 0) continue;
            int exponent = 0;
            const double fraction = std::frexp(std::fabs(value), &exponent);
            // fraction * 2^53 is the significand as an integer, exactly.
            const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
            lowestBit = std::min(lowestBit, exponent - 53 + __builtin_ctzll(significand));
            magnitudeOf.push_back(std::fabs(value));
        }
        if (magnitudeOf.empty()) return true;
        const std::size_t largest = std::min<std::size_t>(members, magnitudeOf.size());
        std::nth_element(magnitudeOf.begin(), magnitudeOf.begin() + static_cast<std::ptrdiff_t>(largest - 1),
                         magnitudeOf.end(), std::greater<>());
        long double magnitudes = 0;
        for (std::size_t i = 0; i < largest; ++i) magnitudes += magnitudeOf[i];
        // Half the double range: no partial sum, rounded, can leave it.
        const long double withinRange = static_cast<long double>(std::numeric_limits<double>::max()) / 2;
        return magnitudes < std::min(std::ldexp(1.0L, lowestBit + 63), withinRange);
    }

    void PreparePackedSums(std::uint32_t subjects, bool withinStrata) {
        for (std::size_t k = 0; k < quantities_; ++k) {
            const std::uint32_t members = (subjects + groupCount_ - 1) / groupCount_;
            if (!ExtendedAdditionsAreExact(values_, quantities_, k, subjects, members)) return;
        }
        const std::size_t stride = quantities_ <= 2 ? 2 : (quantities_ + 3) / 4 * 4;
        packedValues_.assign(static_cast<std::size_t>(subjects) * stride, 0.0);
        for (std::uint32_t position = 0; position < subjects; ++position) {
            for (std::size_t k = 0; k < quantities_; ++k)
                packedValues_[position * stride + k] = values_[position * quantities_ + k];
        }
        packedSums_.assign(storedGroups_ * stride, 0.0);
        if (withinStrata) packedStrata_.assign(pools_.size() * groupCount_ * stride, 0.0);
        packedStride_ = stride;
        std::uint32_t largest = 0;
        for (std::size_t p = 0; p < pools_.size(); ++p) {
            poolSize_.push_back(rowsOfStratum_.empty() ? subjects
                                                       : static_cast<std::uint32_t>(rowsOfStratum_[p]->size()));
            largest = std::max(largest, poolSize_.back());
        }
        smallPoolVectors_ = largest <= kSmallPoolMaxSubjects ? largest / 16 + 1 : 0;
        poolsAsWords_ = true;
        for (const std::uint32_t size : poolSize_)
            poolsAsWords_ = poolsAsWords_ && DrawPool::TakesWholePoolsAsWords(size);
    }

    // sum += value, `stride` doubles side by side (kStride: 2, 4, or 0 for any multiple of 4).
    template <std::size_t kStride>
    [[gnu::always_inline]] static void AddPacked(double* sum, const double* value, std::size_t stride) {
        if constexpr (kStride == 2) {
            PackedPair a, b;
            std::memcpy(&a, sum, sizeof a);
            std::memcpy(&b, value, sizeof b);
            a += b;
            std::memcpy(sum, &a, sizeof a);
        } else if constexpr (kStride == 4) {
            PackedQuad a, b;
            std::memcpy(&a, sum, sizeof a);
            std::memcpy(&b, value, sizeof b);
            a += b;
            std::memcpy(sum, &a, sizeof a);
        } else {
            for (std::size_t j = 0; j < stride; j += 4) AddPacked<4>(sum + j, value + j, 4);
        }
    }

    template <std::size_t kStride, bool kWithinStrata, bool kWhileDrawing, std::uint32_t kSmallVectors>
    [[gnu::always_inline]] std::uint32_t DealPacked(std::uint32_t seed) {
        const std::size_t stride = kStride != 0 ? kStride : packedStride_;
        if constexpr (kWhileDrawing) {
            std::fill(packedSums_.begin(), packedSums_.end(), 0.0);
            if constexpr (kWithinStrata) std::fill(packedStrata_.begin(), packedStrata_.end(), 0.0);
        }
        const double* const values = packedValues_.data();
        double* const sums = packedSums_.data();
        const std::uint32_t groupCount = groupCount_;
        std::uint32_t* pick = picks_.data();
        std::uint32_t group = 0;
        double* stratumSums = packedStrata_.data();
        // Every stratum's size is a multiple of G: a stratum's own group index is the overall one.
        auto add = [&](std::uint32_t position) {
            const double* value = values + (position - 1) * stride;
            AddPacked<kStride>(sums + group * stride, value, stride);
            if constexpr (kWithinStrata) AddPacked<kStride>(stratumSums + group * stride, value, stride);
            if (++group == groupCount) group = 0;
        };
        SlotDraw drawSlot{seed};
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            const std::uint32_t start = stratumStart_.empty() ? 0 : stratumStart_[s];
            auto place = [&](std::uint32_t taken) {
                *pick = start + taken;
                if constexpr (kWhileDrawing) add(*pick);
                ++pick;
            };
            if constexpr (kWithinStrata && kWhileDrawing) stratumSums = packedStrata_.data() + s * groupCount * stride;
            if constexpr (kSmallVectors != 0) {
                TakeSmallPool<kSmallVectors>(poolSize_[s], drawSlot, place);
            } else {
                pools_[s].Reset();
                pools_[s].TakeAll(drawSlot, place);
            }
        }
        if constexpr (!kWhileDrawing) AddPicksByGroup<kStride, kWithinStrata>();
        return seed;
    }

    // Once the picks are known, off the draws' chain of dependent steps:
    // group by group, each group's running sums (the whole's, and its
    // stratum's) kept in registers, its members taken in dealing order: the
    // same additions in the same order as one subject after the other.
    template <std::size_t kStride, bool kWithinStrata>
    [[gnu::always_inline]] void AddPicksByGroup() {
        using Vector = std::conditional_t<kStride == 2, PackedPair, PackedQuad>;
        constexpr std::size_t kLanes = sizeof(Vector) / sizeof(double);
        const std::size_t stride = kStride != 0 ? kStride : packedStride_;
        const double* const values = packedValues_.data();
        const std::uint32_t* const picks = picks_.data();
        const std::size_t groupCount = groupCount_;
        for (std::size_t part = 0; part < stride; part += kLanes) {  // once, unless more than four quantities
            for (std::size_t g = 0; g < storedGroups_; ++g) {
                Vector whole{};
                std::size_t begin = 0;
                for (std::size_t s = 0; s < pools_.size(); ++s) {
                    const std::size_t end =
                        begin + (rowsOfStratum_.empty() ? picks_.size() : rowsOfStratum_[s]->size());
                    Vector inStratum{};
                    for (std::size_t n = begin + g; n < end; n += groupCount) {
                        Vector value;
                        std::memcpy(&value, values + (picks[n] - 1) * stride + part, sizeof value);
                        whole += value;
                        if constexpr (kWithinStrata) inStratum += value;
                    }
                    if constexpr (kWithinStrata) {
                        std::memcpy(&packedStrata_[(s * groupCount + g) * stride + part], &inStratum, sizeof inStratum);
                    }
                    begin = end;
                }
                std::memcpy(&packedSums_[g * stride + part], &whole, sizeof whole);
            }
        }
    }

    template <std::size_t kStride, bool kWithinStrata, bool kWhileDrawing, std::uint32_t kSmallVectors>
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DealPackedWithAvx2(std::uint32_t seed) {
        return DealPacked<kStride, kWithinStrata, kWhileDrawing, kSmallVectors>(seed);
    }
    template <std::size_t kStride, bool kWithinStrata, bool kWhileDrawing, std::uint32_t kSmallVectors>
    [[gnu::noinline]] std::uint32_t DealPackedPlain(std::uint32_t seed) {
        return DealPacked<kStride, kWithinStrata, kWhileDrawing, kSmallVectors>(seed);
    }
    // Larger pools, as the plain run takes them where the processor fits: by RankWords.
    template <std::size_t kStride, bool kWithinStrata>
    [[gnu::noinline, gnu::target(CORE_RANK_WORDS_TARGET)]] std::uint32_t DealPackedAsWords(std::uint32_t seed) {
        std::uint32_t* pick = picks_.data();
        SlotDraw drawSlot{seed};
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            const std::uint32_t start = stratumStart_.empty() ? 0 : stratumStart_[s];
            pools_[s].Reset();
            pools_[s].TakeAllAsWords(drawSlot, [&pick, start](std::uint32_t taken) { *pick++ = start + taken; });
        }
        AddPicksByGroup<kStride, kWithinStrata>();
        return seed;
    }
    template <std::size_t kStride, bool kWithinStrata, bool kWhileDrawing, std::uint32_t kSmallVectors>
    std::uint32_t DealPackedWith(std::uint32_t seed) {
        if constexpr (kSmallVectors == 0 && !kWhileDrawing) {
            if (poolsAsWords_) return DealPackedAsWords<kStride, kWithinStrata>(seed);
        }
        return withAvx2_ ? DealPackedWithAvx2<kStride, kWithinStrata, kWhileDrawing, kSmallVectors>(seed)
                         : DealPackedPlain<kStride, kWithinStrata, kWhileDrawing, kSmallVectors>(seed);
    }
    // Small rosters (every stratum below 64) add while drawing, from pools in
    // registers; larger ones draw first and add group by group.
    template <std::size_t kStride, bool kWithinStrata>
    std::uint32_t DealPackedFor(std::uint32_t seed) {
        switch (smallPoolVectors_) {
            case 1: return DealPackedWith<kStride, kWithinStrata, true, 1>(seed);
            case 2: return DealPackedWith<kStride, kWithinStrata, true, 2>(seed);
            case 3: return DealPackedWith<kStride, kWithinStrata, true, 3>(seed);
            case 4: return DealPackedWith<kStride, kWithinStrata, true, 4>(seed);
            default: return DealPackedWith<kStride, kWithinStrata, false, 0>(seed);
        }
    }

    // The sums dealt group by group, integers and decimals apart, laid out
    // quantity by quantity (`groups` apart) for the tests.
    void LayOutForTests(const std::int64_t* wholeSums, const double* decimalSums, std::size_t groups,
                        double* tested) const {
        const std::size_t whole = wholeQuantities_.size(), decimal = decimalQuantities_.size();
        for (std::size_t g = 0; g < groups; ++g) {
            for (std::size_t j = 0; j < whole; ++j) {
                tested[wholeQuantities_[j] * groups + g] = static_cast<double>(wholeSums[g * whole + j]);
            }
            for (std::size_t j = 0; j < decimal; ++j) {
                tested[decimalQuantities_[j] * groups + g] = decimalSums[g * decimal + j];
            }
        }
    }

    // From group by group (`stride` apart) to quantity by quantity (`groups` apart).
    static void Transpose(const double* from, double* to, std::size_t groups, std::size_t stride,
                          std::size_t quantities) {
        for (std::size_t g = 0; g < groups; ++g, from += stride) {
            for (std::size_t k = 0; k < quantities; ++k) to[k * groups + g] = from[k];
        }
    }

    // Deals, then lays the sums out quantity by quantity for the tests.
    std::uint32_t DealPackedForStride(std::uint32_t seed) {
        const bool within = !packedStrata_.empty();
        switch (packedStride_) {
            case 2: seed = within ? DealPackedFor<2, true>(seed) : DealPackedFor<2, false>(seed); break;
            case 4: seed = within ? DealPackedFor<4, true>(seed) : DealPackedFor<4, false>(seed); break;
            default: seed = within ? DealPackedFor<0, true>(seed) : DealPackedFor<0, false>(seed); break;
        }
        const std::size_t stride = packedStride_, quantities = quantities_;
        Transpose(packedSums_.data(), sums_.data(), storedGroups_, stride, quantities);
        const std::size_t strata = StrataTested();
        for (std::size_t s = 0; s < strata; ++s) {
            Transpose(packedStrata_.data() + s * groupCount_ * stride,
                      strataSums_.data() + s * quantities * groupCount_, groupCount_, stride, quantities);
        }
        return seed;
    }

    bool Failed(std::size_t set, std::size_t quantity) {
        failedTest_ = {set, quantity};
        return false;
    }

    // Every stratum's pool taken whole, one after the other, into picks_ (as
    // positions).
    [[gnu::always_inline]] std::uint32_t DrawPicks(std::uint32_t seed) {
        std::uint32_t* pick = picks_.data();
        TakeEveryPool(seed, [&pick](std::uint32_t position) { *pick++ = position; });
        return seed;
    }

    // Takes every stratum's pool whole, one after the other (the whole roster
    // as one pool without strata); place(position) receives each subject's
    // position, in dealing order.
    template <class Place>
    [[gnu::always_inline]] void TakeEveryPool(std::uint32_t& seed, Place&& place) {
        SlotDraw drawSlot{seed};
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            const std::uint32_t start = stratumStart_.empty() ? 0 : stratumStart_[s];
            pools_[s].Reset();
            pools_[s].TakeAll(drawSlot, [&place, start](std::uint32_t taken) { place(start + taken); });
        }
    }
    // The same steps, encoded for processors with AVX2, as the plain run does.
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DrawPicksWithAvx2(std::uint32_t seed) {
        return DrawPicks(seed);
    }
    [[gnu::noinline]] std::uint32_t DrawPicksPlain(std::uint32_t seed) { return DrawPicks(seed); }

    // For a roster this small (the pools then sit in registers) each draw's
    // steps are short enough to add its values right away, as the plain run
    // does; only without sums per stratum.
    template <std::size_t kWhole, std::size_t kDecimal>
    [[gnu::always_inline]] std::uint32_t DrawAndAdd(std::uint32_t seed) {
        std::fill(dealtWhole_.begin(), dealtWhole_.end(), 0);
        std::fill(dealtDecimal_.begin(), dealtDecimal_.end(), 0.0);
        const std::size_t whole = kWhole != kAnyCount ? kWhole : wholeQuantities_.size();
        const std::size_t decimal = kDecimal != kAnyCount ? kDecimal : decimalQuantities_.size();
        const std::uint32_t groupCount = groupCount_;
        const std::int64_t* const wholeValues = wholeValues_.data();
        const double* const decimalValues = decimalValues_.data();
        std::int64_t* const wholeSums = dealtWhole_.data();
        double* const decimalSums = dealtDecimal_.data();
        std::uint32_t* pick = picks_.data();
        std::uint32_t group = 0;
        TakeEveryPool(seed, [&](std::uint32_t position) {
            *pick++ = position;
            AddValues(wholeSums + group * whole, decimalSums + group * decimal, wholeValues + (position - 1) * whole,
                      decimalValues + (position - 1) * decimal, whole, decimal);
            if (++group == groupCount) group = 0;
        });
        return seed;
    }
    template <std::size_t kWhole, std::size_t kDecimal>
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DrawAndAddWithAvx2(std::uint32_t seed) {
        return DrawAndAdd<kWhole, kDecimal>(seed);
    }
    template <std::size_t kWhole, std::size_t kDecimal>
    [[gnu::noinline]] std::uint32_t DrawAndAddPlain(std::uint32_t seed) {
        return DrawAndAdd<kWhole, kDecimal>(seed);
    }
    template <std::size_t kWhole, std::size_t kDecimal>
    std::uint32_t DrawAndAddFor(std::uint32_t seed) {
        return withAvx2_ ? DrawAndAddWithAvx2<kWhole, kDecimal>(seed) : DrawAndAddPlain<kWhole, kDecimal>(seed);
    }
    std::uint32_t AddWhileDrawingForCounts(std::uint32_t seed) {
        const std::size_t whole = wholeQuantities_.size(), decimal = decimalQuantities_.size();
        if (whole == 1 && decimal == 0) return DrawAndAddFor<1, 0>(seed);
        if (whole == 1 && decimal == 1) return DrawAndAddFor<1, 1>(seed);
        if (whole == 2 && decimal == 1) return DrawAndAddFor<2, 1>(seed);
        if (whole == 1 && decimal == 2) return DrawAndAddFor<1, 2>(seed);
        if (whole == 0 && decimal == 3) return DrawAndAddFor<0, 3>(seed);
        return DrawAndAddFor<kAnyCount, kAnyCount>(seed);
    }

    // Once the picks are known, every quantity is added in dealing order:
    // the same additions, kept off the draws' chain of dependent steps.
    // kWhole and kDecimal are the counts of each kind of quantity, or kAnyCount.
    template <std::size_t kWhole, std::size_t kDecimal, bool kWithinStrata>
    void AddPicks() {
        std::fill(dealtWhole_.begin(), dealtWhole_.end(), 0);
        std::fill(dealtDecimal_.begin(), dealtDecimal_.end(), 0.0);
        std::fill(strataWhole_.begin(), strataWhole_.end(), 0);
        std::fill(strataDecimal_.begin(), strataDecimal_.end(), 0.0);
        const std::size_t whole = kWhole != kAnyCount ? kWhole : wholeQuantities_.size();
        const std::size_t decimal = kDecimal != kAnyCount ? kDecimal : decimalQuantities_.size();
        const std::uint32_t groupCount = groupCount_;
        const std::int64_t* const wholeValues = wholeValues_.data();
        const double* const decimalValues = decimalValues_.data();
        std::int64_t* wholeSums = dealtWhole_.data();
        double* decimalSums = dealtDecimal_.data();
        const std::uint32_t* const picks = picks_.data();
        // Every stratum's size is a multiple of G, so a stratum's own group
        // index is the overall one, and its sums start with group 1.
        std::size_t stratumEnd = kWithinStrata ? rowsOfStratum_[0]->size() : picks_.size();
        std::size_t stratum = 0;
        std::int64_t* stratumWhole = strataWhole_.data();
        double* stratumDecimal = strataDecimal_.data();
        std::uint32_t group = 0;
        for (std::size_t n = 0; n < picks_.size(); ++n) {
            if constexpr (kWithinStrata) {
                if (n == stratumEnd) {
                    ++stratum;
                    stratumEnd += rowsOfStratum_[stratum]->size();
                    stratumWhole = strataWhole_.data() + stratum * groupCount * whole;
                    stratumDecimal = strataDecimal_.data() + stratum * groupCount * decimal;
                }
            }
            const std::uint32_t position = picks[n];
            const std::int64_t* w = wholeValues + (position - 1) * whole;
            const double* d = decimalValues + (position - 1) * decimal;
            AddValues(wholeSums + group * whole, decimalSums + group * decimal, w, d, whole, decimal);
            if constexpr (kWithinStrata) {
                AddValues(stratumWhole + group * whole, stratumDecimal + group * decimal, w, d, whole, decimal);
            }
            if (++group == groupCount) group = 0;
        }
    }
    template <std::size_t kWhole, std::size_t kDecimal>
    void AddPicksFor() {
        if (StrataTested() != 0) return AddPicks<kWhole, kDecimal, true>();
        return AddPicks<kWhole, kDecimal, false>();
    }
    // The common counts unrolled.
    void AddPicksForCounts() {
        const std::size_t whole = wholeQuantities_.size(), decimal = decimalQuantities_.size();
        if (whole <= 3 && decimal <= 3) {
            switch (whole * 4 + decimal) {
                case 0 * 4 + 1: return AddPicksFor<0, 1>();
                case 0 * 4 + 2: return AddPicksFor<0, 2>();
                case 0 * 4 + 3: return AddPicksFor<0, 3>();
                case 1 * 4 + 0: return AddPicksFor<1, 0>();
                case 1 * 4 + 1: return AddPicksFor<1, 1>();
                case 1 * 4 + 2: return AddPicksFor<1, 2>();
                case 2 * 4 + 0: return AddPicksFor<2, 0>();
                case 2 * 4 + 1: return AddPicksFor<2, 1>();
                case 3 * 4 + 0: return AddPicksFor<3, 0>();
                default: break;
            }
        }
        return AddPicksFor<kAnyCount, kAnyCount>();
    }

    // A decimal sum grows as the run adds decimals: in extended precision,
    // stored back as a double.
    [[gnu::always_inline]] static double Add(double sum, double value) {
        return static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(value));
    }

    // One subject's values added to one group's sums: `whole` integers and
    // `decimal` decimals.
    [[gnu::always_inline]] static void AddValues(std::int64_t* wholeSums, double* decimalSums,
                                                 const std::int64_t* wholeValues, const double* decimalValues,
                                                 std::size_t whole, std::size_t decimal) {
        for (std::size_t j = 0; j < whole; ++j) wholeSums[j] += wholeValues[j];
        for (std::size_t j = 0; j < decimal; ++j) decimalSums[j] = Add(decimalSums[j], decimalValues[j]);
    }

    bool AnySumInfinite() const {
        for (const double sum : dealtDecimal_) {
            if (std::isinf(sum)) return true;
        }
        for (const double sum : strataDecimal_) {
            if (std::isinf(sum)) return true;
        }
        return false;
    }

    // Rare: the attempt's sums are added once more, subject by subject and as
    // each is drawn, to find the first addition that overflowed; its draw is
    // where the dealing stops. Every pick is drawn again from the attempt's
    // first seed, so the seed at that point is the one the draws reach. The
    // placements after it are then the attempt before's, drawn again from its
    // first seed, as they stay in the table.
    [[gnu::noinline, gnu::cold]] void FindOverflow(std::uint32_t seed, std::uint32_t seedOfAttemptBefore) {
        std::fill(sums_.begin(), sums_.end(), 0.0);
        std::fill(strataSums_.begin(), strataSums_.end(), 0.0);
        std::uint32_t group = 0;
        std::size_t n = 0;
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            DrawPool& pool = pools_[s];
            pool.Reset();
            double* stratumSums = strataSums_.empty() ? nullptr : &strataSums_[s * quantities_ * groupCount_];
            std::uint32_t stratumGroup = 0;
            while (pool.Size() > 1) {
                pool.Take(SlotDraw{seed}(pool.Size()));  // the same take as before: picks_[n] holds its position
                const double* values = &values_[(picks_[n] - 1) * quantities_];
                bool overflow = false;
                for (std::size_t k = 0; k < quantities_; ++k) {
                    double& sum = sums_[k * storedGroups_ + group];
                    sum = Add(sum, values[k]);
                    overflow |= std::isinf(sum);
                    if (stratumSums) {
                        double& inStratum = stratumSums[k * groupCount_ + stratumGroup];
                        inStratum = Add(inStratum, values[k]);
                        overflow |= std::isinf(inStratum);
                    }
                }
                ++n;
                if (overflow) {
                    // The subject was placed (its cells written) before its values were added.
                    placedBeforeError_ = n;
                    seedAtError_ = seed;
                    if (completedOnce_) {
                        const std::vector<std::uint32_t> placed(picks_.begin(),
                                                                picks_.begin() + static_cast<std::ptrdiff_t>(n));
                        DrawPicksPlain(seedOfAttemptBefore);
                        std::copy(placed.begin(), placed.end(), picks_.begin());
                    }
                    throw RunError(kFloatOverflow);
                }
                if (++group == groupCount_) group = 0;
                if (++stratumGroup == groupCount_) stratumGroup = 0;
            }
        }
        throw RunError(kFloatOverflow);  // not reached: some addition overflowed
    }

    std::span<const double> OverallSums(std::size_t k) const {
        return std::span<const double>(sums_).subspan(k * storedGroups_, storedGroups_);
    }
    std::span<const double> StratumSums(std::size_t s, std::size_t k) const {
        return std::span<const double>(strataSums_).subspan((s * quantities_ + k) * groupCount_, groupCount_);
    }
    std::size_t StrataTested() const { return strataSums_.empty() ? 0 : pools_.size(); }

    void WriteAllocation(const RosterSnapshot& roster, ResultTable& result, std::size_t placements) const {
        for (std::uint32_t n = 0; n < placements; ++n) {
            const auto group = static_cast<std::int32_t>(n % groupCount_);
            const auto column = static_cast<std::int32_t>(n / groupCount_ + 1);
            const std::uint32_t row = positionRow_[picks_[n] - 1];
            result.SetCell(column, 3 * group + 1, roster.IdText(row));
            result.SetCell(column, 3 * group + 2, roster.WeightText(row));
        }
    }

    std::uint32_t groupCount_;
    std::size_t quantities_;
    std::uint32_t storedGroups_;                // groups past the subjects never receive one and stay at 0
    std::vector<std::uint32_t> picks_;          // 1-based position of each placement, in dealing order
    std::vector<std::uint32_t> positionRow_;    // roster row by position - 1
    std::vector<std::uint32_t> stratumStart_;   // positions before each stratum
    std::vector<double> values_;                // by (position - 1) * quantities_ + quantity: what each subject counts
    std::vector<std::size_t> wholeQuantities_;  // summed in integers
    std::vector<std::size_t> decimalQuantities_;  // summed as decimals
    std::vector<std::int64_t> wholeValues_;       // by (position - 1) * whole count + j
    std::vector<double> decimalValues_;           // by (position - 1) * decimal count + j
    std::vector<double> sums_;                    // tested: by quantity * storedGroups_ + group
    std::vector<double> strataSums_;              // tested: by (stratum * quantities_ + quantity) * groupCount_ + group
    // While dealing: by group * count + j, and by (stratum * groupCount_ + group) * count + j.
    std::vector<std::int64_t> dealtWhole_;
    std::vector<double> dealtDecimal_;
    std::vector<std::int64_t> strataWhole_;
    std::vector<double> strataDecimal_;
    std::vector<DrawPool> pools_;  // one per stratum, or one for the whole roster
    std::vector<const std::vector<std::uint32_t>*> rowsOfStratum_;
    bool withAvx2_ = __builtin_cpu_supports("avx2");
    bool mayOverflow_ = false;  // a decimal quantity: whole numbers cannot leave the double range
    bool addWhileDrawing_ = false;
    // The packed sums (PreparePackedSums): 0 when the additions are not all exact.
    std::size_t packedStride_ = 0;
    std::vector<std::uint32_t> poolSize_;  // subjects of each pool
    std::uint32_t smallPoolVectors_ = 0;   // TakeSmallPool's lanes of 16 for every pool; 0: a pool is larger
    bool poolsAsWords_ = false;            // every pool taken by RankWords
    std::vector<double> packedValues_;     // by (position - 1) * packedStride_ + quantity
    std::vector<double> packedSums_;       // by group * packedStride_ + quantity
    std::vector<double> packedStrata_;     // by (stratum * groupCount_ + group) * packedStride_ + quantity
    std::pair<std::size_t, std::size_t> failedTest_{0, 0};  // (0 overall or 1 + stratum, quantity)
    bool completedOnce_ = false;
    std::uint32_t seedOfLastAttempt_ = 0;
    std::size_t placedBeforeError_ = 0;
    std::uint32_t seedAtError_ = 0;
};

}  // namespace core

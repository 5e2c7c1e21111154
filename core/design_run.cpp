#include "core/design_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "core/balance_test.h"
#include "core/design_messages.h"
#include "core/design_reading.h"
#include "core/draw_pool.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "core/system_seed.h"

namespace core {

namespace {

constexpr Extended kInfinite = std::numeric_limits<Extended>::infinity();

// The largest deviation the rule looks at, for the closest attempt: never
// raises; a zero divisor counts as infinitely far.
Extended LargestDeviation(BalanceRule rule, std::span<const double> sums, std::int64_t groupCount) {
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

Extended Distance(Extended deviation, double tolerance) {
    if (tolerance > 0) return deviation / tolerance;
    return deviation > tolerance ? kInfinite : 0;
}

// Deals the strata of one attempt and keeps the sums of every quantity: the
// weight (quantity 0) and the measures (1 ..), overall and, when asked, per
// stratum. Allocates only when built.
class DesignedDealer {
public:
    DesignedDealer(const RosterSnapshot& roster, const DesignReading& reading, WeightReading weights,
                   std::int32_t groupCount, bool withinStrata)
        : groupCount_(static_cast<std::uint32_t>(groupCount)),
          quantities_(1 + reading.measures.size()),
          storedGroups_(std::min<std::uint32_t>(groupCount_, roster.Count())),
          picks_(roster.Count()),
          sums_(quantities_ * storedGroups_),
          dealtSums_(quantities_ * storedGroups_) {
        values_.resize(static_cast<std::size_t>(roster.Count()) * quantities_);
        for (std::uint32_t subject = 1; subject <= roster.Count(); ++subject) {
            double* values = &values_[(subject - 1) * quantities_];
            values[0] = weights == WeightReading::kDecimal ? roster.DecimalWeight(subject) : roster.Weight(subject);
            // A drawn subject counts the values of the first row with its ID, as its weight does.
            const std::uint32_t counted = roster.CountedRow(subject);
            for (std::size_t m = 0; m < reading.measures.size(); ++m) values[1 + m] = reading.measures[m].values[counted - 1];
        }
        mayOverflow_ = weights == WeightReading::kDecimal;
        for (const MeasureReading& measure : reading.measures) mayOverflow_ |= measure.reading == WeightReading::kDecimal;
        if (reading.strata.empty()) {
            pools_.emplace_back(roster.Count());
        } else {
            for (const auto& rows : reading.rowsOfStratum) {
                pools_.emplace_back(static_cast<std::uint32_t>(rows.size()));
                rowsOfStratum_.push_back(&rows);
            }
            if (withinStrata) {
                strataSums_.resize(pools_.size() * quantities_ * groupCount_);
                dealtStrataSums_.resize(strataSums_.size());
            }
        }
    }

    // Draws every stratum of the attempt, then adds every quantity in
    // dealing order; returns the seed after the draws. A decimal sum that
    // leaves the double range throws RunError(kFloatOverflow), with
    // SeedAtError() the seed right after the draw of the subject whose value
    // overflowed.
    std::uint32_t Deal(std::uint32_t seed) {
        const std::uint32_t seedAtStart = seed;
        switch (quantities_) {  // the common counts unrolled
            case 1: seed = DrawPicksFor<1>(seed); break;
            case 2: seed = DrawPicksFor<2>(seed); break;
            case 3: seed = DrawPicksFor<3>(seed); break;
            case 4: seed = DrawPicksFor<4>(seed); break;
            default: seed = DrawPicksFor<0>(seed); break;
        }
        if (mayOverflow_ && AnySumInfinite()) [[unlikely]] FindOverflow(seedAtStart);
        // Dealt group by group, tested quantity by quantity.
        for (std::size_t g = 0; g < storedGroups_; ++g) {
            for (std::size_t k = 0; k < quantities_; ++k) sums_[k * storedGroups_ + g] = dealtSums_[g * quantities_ + k];
        }
        const std::size_t block = quantities_ * groupCount_;
        for (std::size_t at = 0; at < dealtStrataSums_.size(); at += block) {
            for (std::size_t g = 0; g < groupCount_; ++g) {
                for (std::size_t k = 0; k < quantities_; ++k) {
                    strataSums_[at + k * groupCount_ + g] = dealtStrataSums_[at + g * quantities_ + k];
                }
            }
        }
        completedOnce_ = true;
        return seed;
    }

    std::uint32_t SeedAtError() const { return seedAtError_; }

    // Each test in order: the weight, each measure, then per stratum each quantity.
    bool Passes(BalanceRule rule, const std::vector<double>& tolerances) const {
        for (std::size_t k = 0; k < quantities_; ++k) {
            if (!PassesTest(rule, OverallSums(k), groupCount_, tolerances[k])) return false;
        }
        for (std::size_t s = 0; s < StrataTested(); ++s) {
            for (std::size_t k = 0; k < quantities_; ++k) {
                if (!PassesTest(rule, StratumSums(s, k), groupCount_, tolerances[k])) return false;
            }
        }
        return true;
    }

    // The attempt's distance and each quantity's largest deviation. With a
    // bound it stops as soon as the distance reaches it (the attempt is no
    // closer), leaving `largest` incomplete.
    Extended Measure(BalanceRule rule, const std::vector<double>& tolerances, std::vector<Extended>& largest,
                     const Extended* bound) const {
        Extended distance = 0;
        largest.assign(quantities_, 0);
        for (std::size_t k = 0; k < quantities_; ++k) {
            largest[k] = LargestDeviation(rule, OverallSums(k), groupCount_);
            for (std::size_t s = 0; s < StrataTested(); ++s) {
                largest[k] = std::max(largest[k], LargestDeviation(rule, StratumSums(s, k), groupCount_));
            }
            distance = std::max(distance, Distance(largest[k], tolerances[k]));
            if (bound && distance >= *bound) return distance;
        }
        return distance;
    }

    const std::vector<std::uint32_t>& Picks() const { return picks_; }

    void WriteAllocation(const RosterSnapshot& roster, ResultTable& result) const {
        WriteAllocation(roster, result, picks_.size());
    }

    // The cells a dealing stopped by an error leaves: its placements so far,
    // and beyond them those of the attempt before, which stay in the table.
    void WriteInterruptedAllocation(const RosterSnapshot& roster, ResultTable& result) const {
        WriteAllocation(roster, result, completedOnce_ ? picks_.size() : placedBeforeError_);
    }

private:
    // Every stratum's pool taken whole, one after the other, into picks_,
    // each subject's values added to its group's sums as it is placed: the
    // additions fill the time each draw waits on the one before. kQuantities
    // is the count of quantities, or 0 for any count.
    template <std::size_t kQuantities>
    [[gnu::always_inline]] std::uint32_t DrawPicks(std::uint32_t seed) {
        std::fill(dealtSums_.begin(), dealtSums_.end(), 0.0);
        std::fill(dealtStrataSums_.begin(), dealtStrataSums_.end(), 0.0);
        // Locals, so that the stores into the sums cannot be taken to change them.
        const std::size_t quantities = kQuantities != 0 ? kQuantities : quantities_;
        const std::uint32_t groupCount = groupCount_;
        const double* const allValues = values_.data();
        double* const sums = dealtSums_.data();
        std::uint32_t* pick = picks_.data();
        std::uint32_t group = 0;
        std::size_t groupAt = 0;  // group * quantities
        auto drawSlot = [&seed](std::uint32_t poolSize) {
            std::uint32_t slot;
            do {  // the reserved slot 0 is drawn again, each draw consuming a value
                seed = RandomSource::NextSeed(seed);
                slot = RandomSource::Scale(poolSize, seed);
            } while (slot == 0);
            return slot;
        };
        // Every stratum's size is a multiple of G, so a stratum's own group
        // index is the overall one.
        auto place = [&](std::uint32_t row, double* stratumSums) {
            *pick++ = row;
            const double* values = allValues + (row - 1) * quantities;
            for (std::size_t k = 0; k < quantities; ++k) sums[groupAt + k] = Add(sums[groupAt + k], values[k]);
            if (stratumSums) {
                for (std::size_t k = 0; k < quantities; ++k) stratumSums[groupAt + k] = Add(stratumSums[groupAt + k], values[k]);
            }
            groupAt += quantities;
            if (++group == groupCount) group = 0, groupAt = 0;
        };
        if (rowsOfStratum_.empty()) {
            pools_[0].Reset();
            pools_[0].TakeAll(drawSlot, [&place](std::uint32_t row) { place(row, nullptr); });
            return seed;
        }
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            const std::uint32_t* rows = rowsOfStratum_[s]->data();
            double* stratumSums = dealtStrataSums_.empty() ? nullptr : &dealtStrataSums_[s * quantities * groupCount];
            pools_[s].Reset();
            pools_[s].TakeAll(drawSlot, [&place, rows, stratumSums](std::uint32_t taken) { place(rows[taken - 1], stratumSums); });
        }
        return seed;
    }
    // The same steps, encoded for processors with AVX2, as the plain run does.
    template <std::size_t kQuantities>
    [[gnu::noinline, gnu::target("avx2")]] std::uint32_t DrawPicksWithAvx2(std::uint32_t seed) {
        return DrawPicks<kQuantities>(seed);
    }
    template <std::size_t kQuantities>
    [[gnu::noinline]] std::uint32_t DrawPicksPlain(std::uint32_t seed) {
        return DrawPicks<kQuantities>(seed);
    }
    template <std::size_t kQuantities>
    std::uint32_t DrawPicksFor(std::uint32_t seed) {
        return withAvx2_ ? DrawPicksWithAvx2<kQuantities>(seed) : DrawPicksPlain<kQuantities>(seed);
    }

    static double Add(double sum, double value) {
        return static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(value));
    }

    bool AnySumInfinite() const {
        for (const double sum : dealtSums_) {
            if (std::isinf(sum)) return true;
        }
        for (const double sum : dealtStrataSums_) {
            if (std::isinf(sum)) return true;
        }
        return false;
    }

    // Rare: the attempt's sums are added once more, subject by subject and as
    // each is drawn, to find the first addition that overflowed; its draw is
    // where the dealing stops. Every pick is drawn again from the attempt's
    // first seed, so the seed at that point is the one the draws reach.
    [[gnu::noinline, gnu::cold]] void FindOverflow(std::uint32_t seed) {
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
                const std::uint32_t poolSize = pool.Size();
                std::uint32_t slot;
                do {
                    seed = RandomSource::NextSeed(seed);
                    slot = RandomSource::Scale(poolSize, seed);
                } while (slot == 0);
                pool.Take(slot);  // the same take as before: picks_[n] holds its row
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
            result.SetCell(column, 3 * group + 1, roster.IdText(picks_[n]));
            result.SetCell(column, 3 * group + 2, roster.WeightText(picks_[n]));
        }
    }

    std::uint32_t groupCount_;
    std::size_t quantities_;
    std::uint32_t storedGroups_;  // groups past the subjects never receive one and stay at 0
    std::vector<std::uint32_t> picks_;
    std::vector<double> values_;  // by (subject - 1) * quantities_ + quantity
    std::vector<double> sums_;    // tested: by quantity * storedGroups_ + group
    std::vector<double> strataSums_;  // tested: by (stratum * quantities_ + quantity) * groupCount_ + group
    std::vector<double> dealtSums_;        // while dealing: by group * quantities_ + quantity
    std::vector<double> dealtStrataSums_;  // while dealing: by (stratum * groupCount_ + group) * quantities_ + quantity
    std::vector<DrawPool> pools_;     // one per stratum, or one for the whole roster
    std::vector<const std::vector<std::uint32_t>*> rowsOfStratum_;
    bool withAvx2_ = __builtin_cpu_supports("avx2");
    bool mayOverflow_ = false;  // a decimal quantity: whole numbers cannot leave the double range
    bool completedOnce_ = false;
    std::size_t placedBeforeError_ = 0;
    std::uint32_t seedAtError_ = 0;
};

void WriteProgressText(std::string& out, std::int32_t shownCount) {
    out.assign("第");
    out.append(FormatInteger(shownCount));
    out.append("次分组");
}

// Where the random source starts; false when the system gave no value.
bool StartRandomSource(const SeedChoice& seed, RandomSource& random, const RunSinks& sinks) {
    switch (seed.source) {
        case SeedSource::kProcess:
            return true;
        case SeedSource::kTyped:
            random.SetSeed(seed.typed);
            return true;
        case SeedSource::kOperatingSystem: {
            const std::optional<std::uint32_t> fresh = SystemSeed();
            if (!fresh) {
                sinks.message(kMsgNoSystemSeed);
                return false;
            }
            random.SetSeed(*fresh);
            return true;
        }
    }
    return true;
}

}  // namespace

std::vector<double> ReadMeasureTolerances(const Design& design) {
    std::vector<double> tolerances;
    for (const DesignColumn& column : design.columns) {
        if (column.role == ColumnRole::kMeasure) tolerances.push_back(ParseReal(column.toleranceText).value);
    }
    return tolerances;
}

Design ReproducingDesign(const DesignRunRecord& record) {
    Design design = record.design;
    design.seed = SeedChoice{SeedSource::kTyped, record.seed};
    return design;
}

void RunDesignedAttempts(const DesignedRunInput& input, ResultTable& result, const RunSinks& sinks,
                         RandomSource& random, std::optional<GroupingOutcome>& outcome,
                         std::optional<ClosestAttempt>* closest) {
    DesignReading reading;
    if (!ReadDesignCells(input.design, input.roster, input.snapshot, input.measureTolerances, sinks, reading)) return;
    if (!CheckStrataSplit(reading, input.groupCount, sinks)) return;
    if (!StartRandomSource(input.design.seed, random, sinks)) return;
    const std::uint32_t seedAtStart = random.Seed();

    std::vector<double> tolerances{input.tolerance};
    tolerances.insert(tolerances.end(), input.measureTolerances.begin(), input.measureTolerances.end());
    const bool withinStrata = input.design.balanceWithinStrata && !reading.strata.empty();
    DesignedDealer dealer(input.snapshot, reading, input.weights, input.groupCount, withinStrata);

    // The closest attempt so far, when asked for: kept as two numbers and one
    // small vector, overwritten in place.
    std::vector<Extended> largest;
    std::vector<Extended> closestLargest;
    Extended closestDistance = kInfinite;
    std::int32_t closestAttempt = 0;

    std::string progressText;
    progressText.reserve(32);
    std::int32_t failures = 0;
    for (;;) {
        try {
            random.SetSeed(dealer.Deal(random.Seed()));
        } catch (const RunError&) {
            random.SetSeed(dealer.SeedAtError());  // the draws made count, as they always do
            dealer.WriteInterruptedAllocation(input.snapshot, result);
            throw;
        }
        bool passed;
        try {
            passed = dealer.Passes(input.rule, tolerances);
        } catch (const RunError&) {
            dealer.WriteAllocation(input.snapshot, result);  // the attempt's cells stay behind
            throw;
        }
        if (!passed) {
            ++failures;
            if (closest) {
                const Extended distance =
                    dealer.Measure(input.rule, tolerances, largest, closestAttempt == 0 ? nullptr : &closestDistance);
                if (closestAttempt == 0 || distance < closestDistance) {
                    closestDistance = distance;
                    closestAttempt = failures;
                    closestLargest.swap(largest);
                }
            }
        }
        const bool last = passed || failures > kMaxFailedAttempts;
        if (last) dealer.WriteAllocation(input.snapshot, result);
        WriteProgressText(progressText, std::max(failures, 1));
        sinks.progress(progressText);
        if (failures > kMaxFailedAttempts) {
            if (closest) {
                ClosestAttempt& kept = closest->emplace();
                kept.attempt = closestAttempt;
                kept.distance = static_cast<double>(closestDistance);
                kept.largestDeviation.assign(closestLargest.begin(), closestLargest.end());
            }
            sinks.message(kMsgTooManyAttempts);
            return;
        }
        if (passed) break;
    }

    if (!outcome) return;
    GroupingOutcome& done = *outcome;
    done.parameters.attempts = failures + 1;
    done.parameters.failures = failures;
    done.parameters.seedAtStart = seedAtStart;
    done.parameters.seedAtEnd = random.Seed();
    FillRosterReadings(done, input.snapshot);
    done.picks = dealer.Picks();
    DesignRunRecord& record = done.design.emplace();
    record.design = input.design;
    record.seedSource = input.design.seed.source;
    record.seed = seedAtStart;
    record.strata = std::move(reading.strata);
    record.stratumOfRow = std::move(reading.stratumOfRow);
    record.measures = std::move(reading.measures);
    record.columnTexts = std::move(reading.columnTexts);
}

}  // namespace core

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
          sums_(quantities_ * storedGroups_) {
        values_.resize(static_cast<std::size_t>(roster.Count()) * quantities_);
        for (std::uint32_t subject = 1; subject <= roster.Count(); ++subject) {
            double* values = &values_[(subject - 1) * quantities_];
            values[0] = weights == WeightReading::kDecimal ? roster.DecimalWeight(subject) : roster.Weight(subject);
            // A drawn subject counts the values of the first row with its ID, as its weight does.
            const std::uint32_t counted = roster.CountedRow(subject);
            for (std::size_t m = 0; m < reading.measures.size(); ++m) values[1 + m] = reading.measures[m].values[counted - 1];
        }
        if (reading.strata.empty()) {
            pools_.emplace_back(roster.Count());
        } else {
            for (const auto& rows : reading.rowsOfStratum) {
                pools_.emplace_back(static_cast<std::uint32_t>(rows.size()));
                rowsOfStratum_.push_back(&rows);
            }
            if (withinStrata) strataSums_.resize(pools_.size() * quantities_ * groupCount_);
        }
    }

    std::uint32_t Deal(std::uint32_t seed) {
        std::fill(sums_.begin(), sums_.end(), 0.0);
        std::fill(strataSums_.begin(), strataSums_.end(), 0.0);
        std::uint32_t* pick = picks_.data();
        std::uint32_t group = 0;
        const bool withinStrata = !strataSums_.empty();
        for (std::size_t s = 0; s < pools_.size(); ++s) {
            DrawPool& pool = pools_[s];
            pool.Reset();
            const std::uint32_t* rows = rowsOfStratum_.empty() ? nullptr : rowsOfStratum_[s]->data();
            double* stratumSums = withinStrata ? &strataSums_[s * quantities_ * groupCount_] : nullptr;
            while (pool.Size() > 1) {
                const std::uint32_t poolSize = pool.Size();
                std::uint32_t slot;
                do {  // the reserved slot 0 is drawn again, each draw consuming a value
                    seed = RandomSource::NextSeed(seed);
                    slot = RandomSource::Scale(poolSize, seed);
                } while (slot == 0);
                const std::uint32_t taken = pool.Take(slot);
                const std::uint32_t row = rows ? rows[taken - 1] : taken;
                *pick++ = row;
                const double* values = &values_[(row - 1) * quantities_];
                bool overflow = false;
                for (std::size_t k = 0; k < quantities_; ++k) {
                    double& sum = sums_[k * storedGroups_ + group];
                    sum = static_cast<double>(static_cast<Extended>(sum) + static_cast<Extended>(values[k]));
                    overflow |= std::isinf(sum);
                    if (stratumSums) {
                        double& inStratum = stratumSums[k * groupCount_ + group];
                        inStratum = static_cast<double>(static_cast<Extended>(inStratum) + static_cast<Extended>(values[k]));
                        overflow |= std::isinf(inStratum);
                    }
                }
                if (overflow) [[unlikely]] {
                    // The subject was placed (its cells written) before its values were added.
                    placedBeforeError_ = static_cast<std::size_t>(pick - picks_.data());
                    seedAtError_ = seed;
                    throw RunError(kFloatOverflow);
                }
                if (++group == groupCount_) group = 0;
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

    // The attempt's distance and each quantity's largest deviation.
    Extended Measure(BalanceRule rule, const std::vector<double>& tolerances, std::vector<Extended>& largest) const {
        Extended distance = 0;
        largest.assign(quantities_, 0);
        for (std::size_t k = 0; k < quantities_; ++k) {
            largest[k] = LargestDeviation(rule, OverallSums(k), groupCount_);
            for (std::size_t s = 0; s < StrataTested(); ++s) {
                largest[k] = std::max(largest[k], LargestDeviation(rule, StratumSums(s, k), groupCount_));
            }
            distance = std::max(distance, Distance(largest[k], tolerances[k]));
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
    std::vector<double> sums_;    // by quantity * storedGroups_ + group
    std::vector<double> strataSums_;  // by (stratum * quantities_ + quantity) * groupCount_ + group
    std::vector<DrawPool> pools_;     // one per stratum, or one for the whole roster
    std::vector<const std::vector<std::uint32_t>*> rowsOfStratum_;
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
                const Extended distance = dealer.Measure(input.rule, tolerances, largest);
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
    done.attempts = failures + 1;
    done.failures = failures;
    done.seedAtStart = seedAtStart;
    done.seedAtEnd = random.Seed();
    FillRosterReadings(done, input.snapshot);
    done.picks = dealer.Picks();
    DesignRunRecord& record = done.design.emplace();
    record.design = input.design;
    record.seedSource = input.design.seed.source;
    record.seed = seedAtStart;
    record.strata = std::move(reading.strata);
    record.stratumOfRow = std::move(reading.stratumOfRow);
    record.measures = std::move(reading.measures);
}

}  // namespace core

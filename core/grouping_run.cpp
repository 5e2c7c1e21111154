#include "core/grouping_run.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "core/balance_test.h"
#include "core/design_run.h"
#include "core/number_text.h"
#include "core/plain_dealer.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "core/run_prelude.h"

namespace core {

namespace {

void WriteProgressText(std::string& out, std::int32_t shownCount) {
    out.assign("第");
    out.append(FormatInteger(shownCount));  // at most 11 bytes: stays in the small buffer
    out.append("次分组");
}

// One attempt deals every subject, one per group in turn, so every attempt
// writes the same cells and only the last attempt's allocation can ever be
// seen. The attempts therefore record their picks and the table is written
// once, when the run ends.
class Dealer {
public:
    Dealer(const RosterSnapshot& roster, std::int32_t groupCount)
        : roster_(roster), dealer_(roster, static_cast<std::uint32_t>(groupCount)) {}

    // Draws until the pool is empty; returns the updated seed.
    template <WeightReading kWeights>
    std::uint32_t Deal(std::uint32_t seed) {
        return dealer_.Deal<kWeights>(seed);
    }

    // After a sum overflowed in Deal: the seed after the draws made so far.
    std::uint32_t SeedAtError() const { return dealer_.SeedAtError(); }

    // The cells a dealing stopped by an error leaves: its placements so far,
    // and beyond them those of the attempt before, which stay in the table.
    void WriteInterruptedAllocation(ResultTable& result) const {
        WriteAllocation(result, dealer_.CompletedOnce() ? dealer_.Picks().size() : dealer_.PlacedBeforeError());
    }

    template <BalanceRule kRule>
    bool Passes(double tolerance) const {
        if constexpr (kRule == BalanceRule::kEveryPair)
            return PassesEveryPairTest(dealer_.Sums(), dealer_.GroupCount(), tolerance);
        else
            return PassesBalanceTest(dealer_.Sums(), dealer_.GroupCount(), tolerance);
    }

    const std::vector<std::uint32_t>& Picks() const { return dealer_.Picks(); }

    void WriteAllocation(ResultTable& result) const { WriteAllocation(result, dealer_.Picks().size()); }

    void WriteAllocation(ResultTable& result, std::size_t placements) const {
        const std::vector<std::uint32_t>& picks = dealer_.Picks();
        const std::size_t groupCount = dealer_.GroupCount();
        // Placement n goes to group n % G, column n / G + 1. Written a row at
        // a time, as a grid keeps its cells: each cell is written once, so
        // the order is not seen.
        // The texts of a large roster lie far apart: each is fetched into the
        // cache a few cells ahead of its write.
        const std::size_t ahead = 8 * groupCount;
        for (std::size_t group = 0; group < groupCount && group < placements; ++group) {
            const auto idRow = static_cast<std::int32_t>(3 * group + 1);
            std::int32_t column = 1;
            for (std::size_t n = group; n < placements; n += groupCount) {
                if (n + ahead < placements) __builtin_prefetch(&roster_.IdText(picks[n + ahead]));
                result.SetCell(column++, idRow, roster_.IdText(picks[n]));
            }
            column = 1;
            for (std::size_t n = group; n < placements; n += groupCount) {
                if (n + ahead < placements) __builtin_prefetch(&roster_.WeightText(picks[n + ahead]));
                result.SetCell(column++, idRow + 1, roster_.WeightText(picks[n]));
            }
        }
    }

private:
    const RosterSnapshot& roster_;
    PlainDealer dealer_;
};

// Once, when the run has passed: the run's reading of the roster and the picks
// of the passing attempt. Kept out of the attempts' loop.
[[gnu::noinline, gnu::cold]] void FillOutcome(GroupingOutcome& outcome, const RosterSnapshot& roster,
                                              const Dealer& dealer, std::int32_t failures, std::uint32_t seedAtEnd) {
    outcome.parameters.attempts = failures + 1;
    outcome.parameters.failures = failures;
    outcome.parameters.seedAtEnd = seedAtEnd;
    FillRosterReadings(outcome, roster);
    outcome.picks = dealer.Picks();
}

// One instance per rule and reading, so that the default run's loop is what it always was.
template <BalanceRule kRule, WeightReading kWeights>
void RunAttempts(const RosterSnapshot& roster, std::int32_t groupCount, double tolerance, ResultTable& result,
                 const RunSinks& sinks, RandomSource& random, std::optional<GroupingOutcome>& outcome) {
    Dealer dealer(roster, groupCount);
    std::string progressText;
    progressText.reserve(32);
    std::int32_t failures = 0;
    for (;;) {
        if constexpr (kWeights == WeightReading::kDecimal) {
            try {
                random.SetSeed(dealer.Deal<kWeights>(random.Seed()));
            } catch (const RunError&) {
                random.SetSeed(dealer.SeedAtError());  // the draws made count, as they always do
                dealer.WriteInterruptedAllocation(result);
                throw;
            }
        } else {
            random.SetSeed(dealer.Deal<kWeights>(random.Seed()));
        }
        bool passed;
        try {
            passed = dealer.Passes<kRule>(tolerance);
        } catch (const RunError&) {
            dealer.WriteAllocation(result);  // the attempt's cells stay behind
            throw;
        }
        if (!passed) ++failures;
        const bool last = passed || failures > kMaxFailedAttempts;
        if (last) dealer.WriteAllocation(result);
        WriteProgressText(progressText, std::max(failures, 1));
        sinks.progress(progressText);
        if (failures > kMaxFailedAttempts) {
            sinks.message(kMsgTooManyAttempts);
            return;
        }
        if (passed) {
            if (outcome) FillOutcome(*outcome, roster, dealer, failures, random.Seed());
            return;
        }
    }
}

}  // namespace

std::string ProgressText(std::int32_t shownCount) {
    std::string text;
    WriteProgressText(text, shownCount);
    return text;
}

void GroupingRun(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                 const Roster& roster, ResultTable& result, const RunSinks& sinks, RandomSource& random) {
    GroupingRun(toleranceText, totalText, groupCountText, roster, result, sinks, random, RunOptions{});
}

void GroupingRun(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                 const Roster& roster, ResultTable& result, const RunSinks& sinks, RandomSource& random,
                 const RunOptions& options) {
    // Emptied first and handed over only when the run passes, so a run that
    // ends otherwise leaves no outcome.
    if (options.outcome) options.outcome->reset();
    if (options.closestAtLimit) options.closestAtLimit->reset();  // filled only by a designed run at the limit
    const std::optional<RunPrelude> prelude =
        StartRun(toleranceText, totalText, groupCountText, options.design, options.weights, result, sinks);
    if (!prelude) return;
    const auto& [designed, tolerance, measureTolerances, weights, total, groupCount] = *prelude;

    try {
        RosterSnapshot snapshot;
        if (!snapshot.ReadChecked(roster, sinks)) return;
        std::optional<GroupingOutcome> outcome;
        if (options.outcome) {  // nothing has been drawn yet: the seed is the run's first
            outcome.emplace();
            outcome->parameters.toleranceText = toleranceText;
            outcome->parameters.totalText = totalText;
            outcome->parameters.groupCountText = groupCountText;
            outcome->parameters.tolerance = tolerance;
            outcome->parameters.total = total;
            outcome->parameters.groupCount = groupCount;
            outcome->parameters.rule = options.rule;
            outcome->parameters.weights = weights;
            outcome->parameters.seedAtStart = random.Seed();
        }
        if (weights == WeightReading::kDecimal && !snapshot.ReadDecimalWeights(sinks)) return;  // before any draw
        if (designed) {
            const DesignedRunInput input{*options.design, roster,    snapshot,          weights,
                                         groupCount,      tolerance, measureTolerances, options.rule};
            RunDesignedAttempts(input, result, sinks, random, outcome, options.closestAtLimit);
        } else if (weights == WeightReading::kDecimal) {
            if (options.rule == BalanceRule::kEveryPair) {
                RunAttempts<BalanceRule::kEveryPair, WeightReading::kDecimal>(snapshot, groupCount, tolerance, result,
                                                                              sinks, random, outcome);
            } else {
                RunAttempts<BalanceRule::kNeighbouringGroups, WeightReading::kDecimal>(snapshot, groupCount, tolerance,
                                                                                       result, sinks, random, outcome);
            }
        } else if (options.rule == BalanceRule::kEveryPair) {
            RunAttempts<BalanceRule::kEveryPair, WeightReading::kWholeNumber>(snapshot, groupCount, tolerance, result,
                                                                              sinks, random, outcome);
        } else {
            RunAttempts<BalanceRule::kNeighbouringGroups, WeightReading::kWholeNumber>(snapshot, groupCount, tolerance,
                                                                                       result, sinks, random, outcome);
        }
        if (outcome && outcome->parameters.attempts > 0) *options.outcome = std::move(outcome);
    } catch (const std::bad_alloc&) {
        throw RunError(kOutOfMemory);
    }
}

}  // namespace core

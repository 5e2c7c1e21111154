/*
 * Runs a grouping with a design: reads and checks the cells, sets the random source, then deals
 * attempt after attempt until one passes the balance test or too many have failed. The seed links
 * the attempts, each starting where the draws of the one before it ended. The result table
 * receives only the attempt that ends the run, whether it passed, was the last failure or raised
 * an error. A passing run can also leave a record from which ReproducingDesign makes a design that
 * starts at the same seed.
 */
#include "core/design_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "core/balance_test.h"
#include "core/design_messages.h"
#include "core/design_reading.h"
#include "core/draw_pool.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "core/run_messages.h"
#include "core/stratified_dealer.h"
#include "core/system_seed.h"

namespace core {

namespace {

void WriteProgressText(std::string& out, std::int32_t shownCount) {
    out.assign("第");
    out.append(FormatInteger(shownCount));
    out.append("次分组");
}

}  // namespace

// With kProcess the source is left where earlier draws put it, so successive runs continue one
// sequence. False means that no seed was set and the message has been sent.
bool StartRandomSource(const SeedChoice& seed, RandomSource& random, const RunSinks& sinks) {
    switch (seed.source) {
        case SeedSource::kProcess: return true;
        case SeedSource::kTyped: random.SetSeed(seed.typed); return true;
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

std::vector<double> ReadMeasureTolerances(const Design& design) {
    std::vector<double> tolerances;
    for (const DesignColumn& column : design.columns) {
        if (column.role == ColumnRole::kMeasure) tolerances.push_back(ParseReal(column.toleranceText).value);
    }
    return tolerances;
}

Design ReproducingDesign(const DesignRunRecord& record) {
    Design design = record.design;
    // The recorded seed is the one the run really started from, whatever its source was, so typing
    // it in also repeats runs seeded by the process or the operating system.
    design.seed = SeedChoice{SeedSource::kTyped, record.seed};
    return design;
}

void RunDesignedAttempts(const DesignedRunInput& input, ResultTable& result, const RunSinks& sinks,
                         RandomSource& random, std::optional<GroupingOutcome>& outcome,
                         std::optional<ClosestAttempt>* closest) {
    DesignReading reading;
    // The checks come before the random source is touched, so a roster that is refused costs no
    // draws and leaves the seed as it was.
    if (!ReadDesignCells(input.design, input.roster, input.snapshot, input.measureTolerances, sinks, reading)) return;
    if (!CheckStrataSplit(reading, input.groupCount, sinks)) return;
    if (!StartRandomSource(input.design.seed, random, sinks)) return;
    const std::uint32_t seedAtStart = random.Seed();

    // Index 0 is the weight's tolerance; the measures follow in design column order.
    std::vector<double> tolerances{input.tolerance};
    tolerances.insert(tolerances.end(), input.measureTolerances.begin(), input.measureTolerances.end());
    const bool withinStrata = input.design.balanceWithinStrata && !reading.strata.empty();
    StratifiedDealer dealer(input.snapshot, reading, input.weights, input.groupCount, withinStrata);

    // The closest attempt so far, when asked for: kept as two numbers and one
    // small vector, overwritten in place.
    std::vector<Extended> largest;
    std::vector<Extended> closestLargest;
    Extended closestDistance = stratified::kInfinite;
    std::int32_t closestAttempt = 0;

    std::string progressText;
    progressText.reserve(32);
    std::int32_t failures = 0;
    for (;;) {
        try {
            // The source moves on only when Deal returns. If it throws, this assignment never
            // happens, and the handler has to fetch the seed from the dealer.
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
                // `closestAttempt` is 0 until a failed attempt has been kept, so the first one is
                // taken whatever its distance. The strict comparison then keeps the earliest of
                // equally close attempts.
                const Extended distance =
                    dealer.Measure(input.rule, tolerances, largest, closestAttempt == 0 ? nullptr : &closestDistance);
                if (closestAttempt == 0 || distance < closestDistance) {
                    closestDistance = distance;
                    // `failures` already counts this attempt, so it is the attempt's 1-based
                    // number.
                    closestAttempt = failures;
                    closestLargest.swap(largest);
                }
            }
        }
        // The run gives up at kMaxFailedAttempts + 1 failures, since the comparison is strict.
        const bool last = passed || failures > kMaxFailedAttempts;
        if (last) dealer.WriteAllocation(input.snapshot, result);
        // Shows the number of failed attempts but at least 1: a pass at the first attempt shows 1,
        // a pass after three failures shows 3.
        WriteProgressText(progressText, std::max(failures, 1));
        sinks.progress(progressText);
        if (failures > kMaxFailedAttempts) {
            // The table holds the last failed attempt, not the closest one, which is described
            // only here. `outcome` is left as the caller passed it.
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

    // The caller asks for the record by passing an `outcome` that already holds a value; an empty
    // one stays empty.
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
    // The dealer was built from `reading`, so its vectors are moved out only after the last call
    // to the dealer.
    record.strata = std::move(reading.strata);
    record.stratumOfRow = std::move(reading.stratumOfRow);
    record.measures = std::move(reading.measures);
    record.columnTexts = std::move(reading.columnTexts);
}

}  // namespace core

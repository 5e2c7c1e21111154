#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/design.h"
#include "core/random_source.h"
#include "core/result_table.h"
#include "core/roster.h"
#include "core/run_messages.h"
#include "core/run_outcome.h"
#include "core/run_sinks.h"

namespace core {

// "第" + count + "次分组"
std::string ProgressText(std::int32_t shownCount);

// Deals the roster's subjects at random, one per group in turn, until an attempt
// passes the balance test of neighbouring group sums or more than
// kMaxFailedAttempts attempts have failed. Throws RunError.
void GroupingRun(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                 const Roster& roster, ResultTable& result, const RunSinks& sinks,
                 RandomSource& random = ProcessRandom());

struct RunOptions {
    // The test each attempt must pass. The draws, the dealing, the progress
    // texts, the limit and the messages are the same for either rule.
    BalanceRule rule = BalanceRule::kNeighbouringGroups;
    // When set, the run empties it first and fills it only when the run ends
    // with groups (its last attempt passed); after a message or a RunError it
    // stays empty.
    std::optional<GroupingOutcome>* outcome = nullptr;
    // What the sums count of each weight text. With kDecimal every counted
    // weight is read with ParseReal before the first draw, in roster order: a
    // reading beyond the double range (1e400) or one that is infinite
    // (1e5120) ends the run there with RunError(kFloatOverflow), as the
    // tolerance does; a text not read whole ("20.5g", "25kg") ends it with
    // NotADecimalWeightMessage and its row selected, as an empty weight does.
    // A sum that leaves the double range raises the overflow error in the
    // attempt that adds it. Otherwise the draws, dealing, texts and messages
    // are those of the run.
    WeightReading weights = WeightReading::kWholeNumber;
    // Strata, further measures and the seed's source (core/design_run.h
    // defines the dealing). Null, or a design for which IsPlain() holds,
    // gives the run above event for event. With a design the weights are
    // read as decimals when either `weights` or the design's own says so.
    const Design* design = nullptr;
    // When set, the run empties it first; a run with a design that is not
    // plain fills it when it ends with the limit message.
    std::optional<ClosestAttempt>* closestAtLimit = nullptr;
};

// The same run with a choice of balance test and, on request, what the run
// leaves for its figures and record. Default options give exactly the run above.
void GroupingRun(const std::string& toleranceText, const std::string& totalText, const std::string& groupCountText,
                 const Roster& roster, ResultTable& result, const RunSinks& sinks, RandomSource& random,
                 const RunOptions& options);

}  // namespace core

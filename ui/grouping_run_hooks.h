#pragma once

#include <optional>

#include "core/grouping_run.h"

// What the window's grouping command asks of features attached beside it:
// which balance test the run uses, and who hears how each run ended. Without
// hooks the command runs the default test and tells no one.
// The run announcements wrap the hooks (ui/screen_reader/run_announcements.cpp): a new
// question added here must be passed on there as well.
class GroupingRunHooks {
public:
    virtual ~GroupingRunHooks() = default;

    // Asked once at the start of every run.
    virtual core::BalanceRule Rule() const = 0;

    // Asked once at the start of every run: how the weights enter the sums.
    virtual core::WeightReading Weights() const { return core::WeightReading::kWholeNumber; }

    // Called once at the end of every run: with the outcome when the run ended
    // with groups, empty when it ended with a message or an error (then before
    // the error leaves the click handler). Must not throw on an empty outcome.
    virtual void RunEnded(std::optional<core::GroupingOutcome> outcome) = 0;
};

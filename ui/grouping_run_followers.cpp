/*
 * Holds callbacks tied to the life of a QObject and runs them around a grouping command. The lists
 * are cleared of entries without an owner before they are read; the single replacement command has
 * its owner tested on use instead. Listeners and checks run from copies, so they may change the
 * lists meanwhile.
 */
#include "ui/grouping_run_followers.h"

#include <QObject>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include "core/best_of_search.h"

void GroupingRunFollowers::AddOptionsPart(QObject& owner, OptionsPart part) {
    optionsParts_.push_back({&owner, std::move(part)});
}

void GroupingRunFollowers::AddListener(QObject& owner, Listener listener) {
    listeners_.push_back({&owner, std::move(listener)});
}

void GroupingRunFollowers::DropGone() {
    const auto gone = [](const auto& entry) { return entry.owner.isNull(); };
    std::erase_if(optionsParts_, gone);
    std::erase_if(listeners_, gone);
    std::erase_if(checks_, gone);
}

core::RunOptions GroupingRunFollowers::Options() {
    DropGone();
    core::RunOptions options;
    // Parts run in turn on one object, so a later part overrides an earlier one. The loop reads
    // the list itself: a part must not add another.
    for (const Entry<OptionsPart>& part : optionsParts_) part.function(options);
    options.outcome = nullptr;
    return options;
}

bool GroupingRunFollowers::HasListeners() {
    DropGone();
    return !listeners_.empty();
}

void GroupingRunFollowers::TellRunEnded(const std::optional<core::GroupingOutcome>& outcome) {
    DropGone();
    // A copy: a listener may open a box whose events add or remove listeners;
    // one whose owner goes meanwhile is not told.
    const std::vector<Entry<Listener>> listeners = listeners_;
    for (const Entry<Listener>& listener : listeners) {
        if (!listener.owner.isNull()) listener.function(outcome);
    }
}

void GroupingRunFollowers::AddRunCheck(QObject& owner, RunCheck check) {
    checks_.push_back({&owner, std::move(check)});
}

bool GroupingRunFollowers::ChecksPass() {
    DropGone();
    // Copies: a check may open a box whose events change the list.
    const std::vector<Entry<RunCheck>> checks = checks_;
    for (const Entry<RunCheck>& check : checks) {
        // The first check that returns false ends the round; later ones are not asked.
        if (!check.owner.isNull() && !check.function()) return false;
    }
    return true;
}

void GroupingRunFollowers::SetRunInstead(QObject& owner, RunInstead instead) {
    instead_ = {&owner, std::move(instead)};
}

bool GroupingRunFollowers::RanInstead() {
    if (instead_.owner.isNull() || !instead_.function) return false;
    // A copy: the command may open boxes whose events replace it.
    const RunInstead instead = instead_.function;
    return instead();
}

void GroupingRunFollowers::TellSearchEnded(const std::optional<core::BestOfResult>& result) {
    // Points into the caller's result, so it holds only during this call; the guard clears it even
    // when a listener throws.
    endedSearch_ = result ? &*result : nullptr;
    const auto forget = qScopeGuard([this] { endedSearch_ = nullptr; });
    TellRunEnded(result ? std::optional<core::GroupingOutcome>(result->outcome) : std::nullopt);
}

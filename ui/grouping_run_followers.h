#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "core/grouping_run.h"

class QObject;
namespace core {
struct BestOfResult;
}

// What the features attached beside the window add to its grouping command:
// their part of the run's options, and their wish to hear how each run ended.
// Any number of features may do both; each entry belongs to a QObject (its
// feature) and is dropped when that object goes. Without entries the command
// runs the default test and tells no one.
class GroupingRunFollowers {
public:
    // Sets the members of the options its feature decides (the rule, the weight
    // reading, …) and leaves the others alone.
    using OptionsPart = std::function<void(core::RunOptions& options)>;
    // Hears how a run ended: with its outcome when it ended with groups, empty
    // when it ended with a message or an error (then before the error leaves
    // the click handler). Must not throw on an empty outcome.
    using Listener = std::function<void(const std::optional<core::GroupingOutcome>& outcome)>;

    // Asked once at the start of every run, in the order added.
    void AddOptionsPart(QObject& owner, OptionsPart part);
    // Told once at the end of every run, in the order added.
    void AddListener(QObject& owner, Listener listener);

    // The run's options: the defaults, then every part in turn. The outcome
    // is the command's own to ask for.
    core::RunOptions Options();
    // Whether anyone will hear how the run ends, so that the command asks for
    // an outcome only then.
    bool HasListeners();
    void TellRunEnded(const std::optional<core::GroupingOutcome>& outcome);

    // A feature that, while its option is on, makes the grouping command do
    // something else than the run (the search for the best of N attempts).
    // Returns true when it took the command over. One at a time; none while
    // its owner is gone.
    using RunInstead = std::function<bool()>;
    // Asked before every command, in the order added: false stops it before
    // anything is dealt (the check has said why). None: every command runs.
    using RunCheck = std::function<bool()>;
    void AddRunCheck(QObject& owner, RunCheck check);
    bool ChecksPass();
    void SetRunInstead(QObject& owner, RunInstead instead);
    // Asked at the start of every command: true when the command was done.
    bool RanInstead();

    // Tells the listeners how a search ended: its outcome as a run's (empty
    // when it ended without groups); while they hear it, EndedSearch() gives
    // the whole result, and is null at every other time.
    void TellSearchEnded(const std::optional<core::BestOfResult>& result);
    const core::BestOfResult* EndedSearch() const { return endedSearch_; }

private:
    template <class Function>
    struct Entry {
        QPointer<QObject> owner;
        Function function;
    };

    // Entries whose owner has gone are dropped here, before anything is asked.
    void DropGone();

    std::vector<Entry<OptionsPart>> optionsParts_;
    std::vector<Entry<Listener>> listeners_;
    std::vector<Entry<RunCheck>> checks_;
    Entry<RunInstead> instead_;
    const core::BestOfResult* endedSearch_ = nullptr;
};

/*
 * Wraps the run hooks already attached to the window in an object that answers for the design
 * itself and passes the balance rule, the weight reading and the end of a run on to the wrapped
 * hooks. Where none were attached, fixed defaults answer and the end of a run goes no further.
 */
#include "ui/design/design_run_hooks.h"

#include <QObject>

#include "ui/Unit1.h"
#include "ui/design/design_feature.h"
#include "ui/grouping_run_hooks.h"

namespace {

class DesignRunHooks : public QObject, public GroupingRunHooks {
public:
    DesignRunHooks(TForm1& form, DesignFeature& design, GroupingRunHooks* inner)
        : QObject(&form), design_(design), inner_(inner) {}

    core::BalanceRule Rule() const override {
        return inner_ != nullptr ? inner_->Rule() : core::BalanceRule::kNeighbouringGroups;
    }

    core::WeightReading Weights() const override {
        return inner_ != nullptr ? inner_->Weights() : core::WeightReading::kWholeNumber;
    }

    const core::Design* Design() const override { return design_.RunDesign(); }

    std::optional<core::ClosestAttempt>* ClosestAttemptSlot() override {
        // What an earlier run left belongs to that run, whatever this one is.
        design_.ClosestAttemptSlot()->reset();
        return design_.ClosestAttemptSlot();
    }

    void RunEnded(std::optional<core::GroupingOutcome> outcome) override {
        if (inner_ != nullptr) inner_->RunEnded(std::move(outcome));
    }

private:
    DesignFeature& design_;
    GroupingRunHooks* inner_;
};

}  // namespace

void AttachDesignToRuns(TForm1& form, DesignFeature& design) {
    // The current hooks are read before the assignment replaces them, so they become the inner
    // ones. The new object belongs to the form as its QObject child.
    form.RunHooks = new DesignRunHooks(form, design, form.RunHooks);
}

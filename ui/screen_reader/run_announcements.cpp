#include "ui/screen_reader/run_announcements.h"

#include <QObject>

#include "ui/Unit1.h"
#include "ui/screen_reader/announcements.h"
#include "ui/platform/text_conversion.h"

namespace {

class RunAnnouncements : public QObject, public GroupingRunHooks {
public:
    RunAnnouncements(TForm1& form, GroupingRunHooks* inner) : QObject(&form), form_(form), inner_(inner) {}

    // Every question of the hooks goes on to the hooks it wraps.
    core::BalanceRule Rule() const override {
        return inner_ != nullptr ? inner_->Rule() : core::BalanceRule::kNeighbouringGroups;
    }

    core::WeightReading Weights() const override {
        return inner_ != nullptr ? inner_->Weights() : core::WeightReading::kWholeNumber;
    }

    void RunEnded(std::optional<core::GroupingOutcome> outcome) override {
        const std::int32_t groups = outcome ? outcome->parameters.groupCount : 0;
        if (inner_ != nullptr) inner_->RunEnded(std::move(outcome));
        if (groups > 0) Announce(form_, RunDoneAnnouncement(form_.StatusBar1->Panel(1)->Text(), groups));
    }

private:
    TForm1& form_;
    GroupingRunHooks* inner_;
};

}  // namespace

QString RunDoneAnnouncement(const std::string& statusText, std::int32_t groupCount) {
    return QStringLiteral("分组完成：%1，共%2组").arg(QStringFromText(statusText)).arg(groupCount);
}

void AttachRunAnnouncements(TForm1& form) { form.RunHooks = new RunAnnouncements(form, form.RunHooks); }

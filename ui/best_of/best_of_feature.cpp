#include "ui/best_of/best_of_feature.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <exception>
#include <optional>

#include "core/best_of_search.h"
#include "core/random_source.h"
#include "ui/Unit1.h"
#include "ui/best_of/best_of_dialog.h"
#include "ui/best_of/search_effects.h"
#include "ui/best_of/search_figures.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

namespace {

SearchWaitTexts SearchTexts(std::uint32_t attempts) {
    SearchWaitTexts texts;
    texts.title = QStringLiteral("择优分组");
    texts.objectName = QStringLiteral("dialog.best-of-progress");
    texts.description = QStringLiteral("正在从%1次尝试中选出最均衡的分组，按取消或Esc键停止").arg(attempts);
    texts.label = [attempts](std::uint64_t done, core::Extended best) {
        const QString score = done > 0 ? SearchScoreText(best) : QStringLiteral("—");
        return QStringLiteral("已尝试%1次，共%2次\n目前最好的分数：%3").arg(done).arg(attempts).arg(score);
    };
    texts.announcement = [attempts](std::uint64_t done) {
        return QStringLiteral("已尝试%1次，共%2次").arg(done).arg(attempts);
    };
    return texts;
}

}  // namespace

BestOfFeature::BestOfFeature(TForm1& form, const WindowMenus& menus) : QObject(&form), form_(form), waiter_(form) {
    setObjectName(QStringLiteral("bestOfFeature"));
    // With the options of how a run judges its groups, after the last of them.
    QAction* decimalWeights = form.findChild<QAction*>(QStringLiteral("action.grouping.decimal-weights"));
    action_ = AddMenuCommand(
        *menus.grouping, "action.grouping.best-of", QStringLiteral("择优分组(&B)..."), QKeySequence(), this,
        [this] { EditSettings(); }, decimalWeights != nullptr ? ActionAfter(*menus.grouping, decimalWeights) : nullptr);
    action_->setCheckable(true);
    action_->setChecked(false);  // off at every start
    form.RunFollowers.SetRunInstead(*this, [this] {
        if (!settings_.on) return false;
        Search();
        return true;
    });
}

void BestOfFeature::EditSettings() {
    // Triggering the checked item toggled it: it shows the settings, not the click.
    action_->setChecked(settings_.on);
    BestOfDialog dialog(&form_, settings_);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The keyboard back to the window, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) form_.activateWindow();
    if (accepted) SetSettings(dialog.Settings());
}

void BestOfFeature::SetSettings(const BestOfSettings& settings) {
    settings_ = settings;
    action_->setChecked(settings_.on);
    // The button says what it does while the search replaces the run.
    const QString note =
        settings_.on ? QStringLiteral("择优分组已开启：从%1次尝试中选出最均衡的分组").arg(settings_.attemptsText)
                     : QString();
    form_.Button1->setAccessibleDescription(note);
    form_.Button1->setToolTip(note);
}

void BestOfFeature::Search() {
    if (waiter_.Running()) return;  // input waits while a search runs; a queued click is dropped
    const core::RunOptions options = form_.RunFollowers.Options();
    // Everything the search reads, read here on the window's thread.
    const std::string toleranceText = form_.Edit3->Text();
    const std::string totalText = form_.Edit1->Text();
    const std::string groupCountText = form_.Edit2->Text();
    const CopiedRoster roster(*form_.StringGrid1);
    core::RandomSource random(core::ProcessRandom().Seed());
    SearchEffects effects;
    std::optional<core::BestOfResult> result;
    core::BestOfOptions search;
    search.attemptsText = settings_.attemptsText.toStdString();
    search.weights = options.weights;
    // A copy: the search's thread reads it while the window's events go on.
    const std::optional<core::Design> design =
        options.design != nullptr ? std::optional<core::Design>(*options.design) : std::nullopt;
    search.design = design ? &*design : nullptr;
    search.result = &result;
    const std::uint32_t attempts = core::ReadSearchAttempts(search.attemptsText).value_or(0);
    const unsigned threads = settings_.threads;

    std::exception_ptr error;
    SearchWaiter::End end = SearchWaiter::End::kFinished;
    try {
        end = waiter_.Run(attempts, SearchTexts(attempts), [&](const core::SearchControl& control) {
            core::BestOfOptions withControl = search;
            withControl.control = control;
            withControl.control.threads = threads;
            const core::RunSinks sinks = effects.Sinks();
            core::BestOfSearch(toleranceText, totalText, groupCountText, roster, effects, sinks, random, withControl);
        });
    } catch (...) {
        error = std::current_exception();
    }
    if (end == SearchWaiter::End::kQuitting) return;
    if (end == SearchWaiter::End::kCancelled) {
        // Nothing of it is kept: the grid, the latest run and the random source stay as they were.
        Announce(form_, QString::fromUtf8(kSearchCancelledAnnouncement));
        return;
    }
    core::ProcessRandom().SetSeed(random.Seed());
    if (result) {
        form_.StatusBar1->Panel(1)->SetText(SearchStatusText(result->summary).toStdString());
        form_.StatusBar1->Repaint();  // before any box opens
    }
    try {
        effects.DoOn(*form_.StringGrid1, *form_.StringGrid2);
    } catch (...) {
        form_.RunFollowers.TellSearchEnded(std::nullopt);
        throw;
    }
    form_.RunFollowers.TellSearchEnded(error ? std::nullopt : result);
    if (error) std::rethrow_exception(error);
}

void AttachBestOfFeature(TForm1& form, const WindowMenus& menus) { new BestOfFeature(form, menus); }

BestOfFeature* FindBestOfFeature(const TForm1& form) {
    return dynamic_cast<BestOfFeature*>(
        form.findChild<QObject*>(QStringLiteral("bestOfFeature"), Qt::FindDirectChildrenOnly));
}

#pragma once

#include <QObject>
#include <QString>

#include "ui/best_of/best_of_settings.h"
#include "ui/best_of/search_waiter.h"

class QAction;
class TForm1;
struct WindowMenus;

// The best of N attempts, beside the main window: 分组 → 择优分组… chooses
// it (a checked item while on) and N; while on, the 随机分组 button searches
// instead of running: the N attempts are dealt on every core away from the
// window's thread, a long search shows its progress and can be cancelled, and
// the best attempt reaches the result grid, the figures and the record as a
// run's groups do. Off at every start: the button then runs as it always
// has. Lives as long as the window, as its child; FindBestOfFeature finds it.
class BestOfFeature : public QObject {
public:
    BestOfFeature(TForm1& form, const WindowMenus& menus);

    // The command as its menu item runs it: the dialog, modal.
    void EditSettings();
    void SetSettings(const BestOfSettings& settings);
    const BestOfSettings& Settings() const { return settings_; }

    // The search as the grouping button runs it while the option is on. A
    // cancelled search changes nothing: the result grid, the latest run's
    // figures and record and the random source stay as they were. Otherwise
    // it ends as a run does: the grid shows the best attempt (or, after a
    // run-time error, the attempt that raised it), the messages open, the
    // random source stands after the N attempts, and the run's listeners hear
    // it. Throws the run-time errors a run throws.
    void Search();

    QAction* Action() const { return action_; }
    const SearchWaiter& Waiter() const { return waiter_; }

private:
    TForm1& form_;
    QAction* action_;
    BestOfSettings settings_;
    SearchWaiter waiter_;
};

// "已取消择优分组，分组结果未改变" — the search was cancelled, the groups are unchanged.
inline constexpr const char* kSearchCancelledAnnouncement = "已取消择优分组，分组结果未改变";

void AttachBestOfFeature(TForm1& form, const WindowMenus& menus);

// The feature attached to `form`, or null.
BestOfFeature* FindBestOfFeature(const TForm1& form);

/*
 * Listens for the end of a grouping run on the form and passes one sentence about it to the
 * window's screen-reader notifications.
 */
#include "ui/screen_reader/run_announcements.h"

#include "ui/Unit1.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"

QString RunDoneAnnouncement(const std::string& statusText, std::int32_t groupCount) {
    return QStringLiteral("分组完成：%1，共%2组").arg(QStringFromText(statusText)).arg(groupCount);
}

void AttachRunAnnouncements(TForm1& form) {
    // Lives as long as the window: the window itself owns the listener.
    form.RunFollowers.AddListener(form, [&form](const std::optional<core::GroupingOutcome>& outcome) {
        if (!outcome || outcome->parameters.groupCount <= 0) return;
        // The panel is read when the run ends, so its text must be up to date before this listener
        // is called.
        Announce(form, RunDoneAnnouncement(form.StatusBar1->Panel(1)->Text(), outcome->parameters.groupCount));
    });
}

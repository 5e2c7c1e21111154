/*
 * Keeps the window answering while a thread works: a nested event loop asks by timer whether the
 * condition holds. Cancelling in the dialog just sets a flag; the dialog stays until the condition
 * holds or the program quits.
 */
#include "ui/background_work_wait.h"

#include <QProgressDialog>
#include <QTimer>

namespace {

// How often the waiting window looks at the work's thread.
constexpr int kPollMs = 20;

}  // namespace

bool WaitHandlingEvents(QEventLoop::ProcessEventsFlags flags, const std::function<bool()>& until) {
    // A condition that already holds costs neither a loop nor a first interval.
    if (until()) return true;
    QEventLoop loop;
    // Tells the two ends of the loop apart: it stays false when the loop was ended from outside
    // instead of by the condition.
    bool ours = false;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (until()) {
            ours = true;
            loop.quit();
        }
    });
    poll.start();
    loop.exec(flags);
    return ours;
}

void SetUpWorkProgressDialog(QProgressDialog& dialog, const QString& objectName, const QString& title,
                             const QString& description, std::atomic<bool>& cancel) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setAccessibleName(title);
    dialog.setAccessibleDescription(description);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.setMinimumWidth(420);
    // Both signals may come for one cancelling; storing true twice changes nothing. The flag is
    // held by reference and has to outlive the dialog.
    QObject::connect(&dialog, &QProgressDialog::canceled, [&cancel] { cancel.store(true); });
    QObject::connect(&dialog, &QDialog::rejected, [&cancel] { cancel.store(true); });
}

bool ShowWorkProgressUntil(QWidget& window, QProgressDialog& dialog, const std::function<bool()>& until) {
    dialog.show();
    const bool quitting = !WaitHandlingEvents(QEventLoop::AllEvents, until);
    dialog.hide();
    if (!quitting) window.activateWindow();
    return !quitting;
}

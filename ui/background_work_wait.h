#pragma once

// What the window does alike while it waits for work on a thread of its own
// (a best-of-N search, a record's verification): it handles its events, and
// after a moment shows a window-modal progress dialog that cancels the work.

#include <QEventLoop>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

class QProgressDialog;
class QWidget;

// Handles the program's events (as `flags` let through) until `until` holds,
// looking again every 20 ms; false when the program's event loops were told
// to quit meanwhile.
bool WaitHandlingEvents(QEventLoop::ProcessEventsFlags flags, const std::function<bool()>& until);

// Sets up the dialog for the work: its name, its title (also its accessible
// name), what a screen reader hears of it, 取消, a width its changing numbers
// do not change, and no closing or resetting of its own. 取消, Escape and the
// title bar's close button all set `cancel`.
void SetUpWorkProgressDialog(QProgressDialog& dialog, const QString& objectName, const QString& title,
                             const QString& description, std::atomic<bool>& cancel);

// Shows the dialog and handles every event until `until` holds, then hides
// it and hands the keyboard back to `window`, also where no window manager
// does; false when the program's event loops were told to quit meanwhile.
bool ShowWorkProgressUntil(QWidget& window, QProgressDialog& dialog, const std::function<bool()>& until);

// The thread the work runs on, with the work's cancel flag: let go of (the
// window closing meanwhile included), it cancels the work and waits for it.
class WorkThread {
public:
    WorkThread() = default;
    ~WorkThread() {
        if (cancel_) cancel_->store(true);
        Join();
    }
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // Runs `work` on a thread of its own once the one before has ended;
    // `cancel` is the flag the work watches, kept as long as this thread is.
    template <typename Work>
    void Start(std::shared_ptr<std::atomic<bool>> cancel, Work&& work) {
        Join();
        cancel_ = std::move(cancel);
        thread_ = std::thread(std::forward<Work>(work));
    }
    bool Running() const { return thread_.joinable(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::thread thread_;
};

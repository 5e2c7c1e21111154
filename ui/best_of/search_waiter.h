#pragma once

// A search of many attempts away from the window's thread: the window keeps
// painting and answering while the attempts are dealt, and a search that
// takes long shows its progress (attempts done, best score so far) in a
// window-modal dialog that 取消, Escape and the close button cancel.

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

#include "core/best_of_search.h"
#include "ui/background_work_wait.h"

class QProgressDialog;
class QWidget;

// The dialog opens once the search has taken this long; before that the
// window's input waits the moment the search takes.
inline constexpr int kSearchProgressDelayMs = 500;
// A screen reader hears the progress this seldom (the dialog's own numbers
// change every tenth of a second).
inline constexpr int kSearchAnnouncementIntervalMs = 10000;

struct SearchWaitTexts {
    QString title;        // the dialog's title and accessible name
    QString objectName;   // dialog.<name>
    QString description;  // what is under way and how to stop it, for screen readers
    // The dialog's label for the attempts done so far and the best score among them.
    std::function<QString(std::uint64_t done, core::Extended best)> label;
    // What a screen reader hears every kSearchAnnouncementIntervalMs.
    std::function<QString(std::uint64_t done)> announcement;
};

class SearchWaiter {
public:
    enum class End { kFinished, kCancelled, kQuitting };

    explicit SearchWaiter(QWidget& window) : window_(window) {}
    SearchWaiter(const SearchWaiter&) = delete;
    SearchWaiter& operator=(const SearchWaiter&) = delete;

    // Runs `work` on a thread of its own with a control whose progress and
    // cancel this waiter keeps, `total` being the attempts it makes, and waits
    // for it with the window's events handled. kFinished: the work ended of
    // itself (an error it raised is raised again here). kCancelled: the user
    // cancelled it (whatever it came to is dropped). kQuitting: the program's
    // event loops were told to quit meanwhile; the work was cancelled.
    End Run(std::uint64_t total, const SearchWaitTexts& texts, std::function<void(const core::SearchControl&)> work);

    bool Running() const { return running_; }
    // The progress dialog while it is open, for tests; null otherwise.
    QProgressDialog* ProgressDialog() const { return dialog_; }

private:
    struct Job;

    QWidget& window_;
    // Let go of, it cancels a search still under way and waits for its thread.
    WorkThread worker_;
    QProgressDialog* dialog_ = nullptr;
    bool running_ = false;
};

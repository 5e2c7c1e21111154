#include "ui/best_of/search_waiter.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "ui/background_work_wait.h"
#include "ui/screen_reader/announcements.h"

namespace {

constexpr int kLabelUpdateMs = 100;

}  // namespace

// Shared by the window and the search's thread, which outlives neither: the
// window waits for it before it lets go of the job.
struct SearchWaiter::Job {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> attemptsDone{0};
    std::atomic<double> bestScore{std::numeric_limits<double>::infinity()};
    std::atomic<bool> done{false};
    std::exception_ptr error;  // written before done is set
};

SearchWaiter::End SearchWaiter::Run(std::uint64_t total, const SearchWaitTexts& texts,
                                    std::function<void(const core::SearchControl&)> work) {
    worker_.Join();
    auto job = std::make_shared<Job>();
    running_ = true;
    // However it ends, a failed thread start included: the next search may start.
    const auto notRunning = qScopeGuard([this] { running_ = false; });
    worker_.Start(std::shared_ptr<std::atomic<bool>>(job, &job->cancel), [job, work = std::move(work)] {
        core::SearchControl control;
        control.cancel = &job->cancel;
        // Called on this thread; the window reads the figures when it repaints.
        control.progress = [&job](const core::SearchProgress& progress) {
            job->attemptsDone.store(progress.attemptsDone, std::memory_order_relaxed);
            job->bestScore.store(static_cast<double>(progress.bestScore), std::memory_order_relaxed);
        };
        try {
            work(control);
        } catch (...) {  // nothing may escape the thread: raised again on the window's
            job->error = std::current_exception();
        }
        job->done.store(true, std::memory_order_release);
    });
    // The work reads the caller's data: whatever leaves this function early
    // (an error raised here) first stops the thread and waits for it.
    const auto stopOnUnwind = qScopeGuard([this, &job] {
        if (!worker_.Running()) return;
        job->cancel.store(true);
        worker_.Join();
    });

    QElapsedTimer elapsed;
    elapsed.start();
    const std::function<bool()> done = [&job] { return job->done.load(std::memory_order_acquire); };

    bool quitting = !WaitHandlingEvents(QEventLoop::ExcludeUserInputEvents,
                                        [&] { return done() || elapsed.elapsed() >= kSearchProgressDelayMs; });
    if (!quitting && !done()) {
        QProgressDialog dialog(&window_);
        SetUpWorkProgressDialog(dialog, texts.objectName, texts.title, texts.description, job->cancel);
        dialog_ = &dialog;
        // The bar counts in the dialog's int range whatever the total.
        const std::uint64_t scale = std::max<std::uint64_t>(1, total / std::numeric_limits<int>::max() + 1);
        dialog.setRange(0, static_cast<int>(total / scale));
        const auto show = [&] {
            const std::uint64_t made = std::min(job->attemptsDone.load(std::memory_order_relaxed), total);
            dialog.setValue(static_cast<int>(made / scale));
            dialog.setLabelText(texts.label(made, job->bestScore.load(std::memory_order_relaxed)));
        };
        show();
        QTimer labels;
        labels.setInterval(kLabelUpdateMs);
        QObject::connect(&labels, &QTimer::timeout, &dialog, show);
        labels.start();
        QTimer announcements;
        announcements.setInterval(kSearchAnnouncementIntervalMs);
        QObject::connect(&announcements, &QTimer::timeout, &dialog, [&] {
            if (texts.announcement) {
                Announce(dialog, texts.announcement(std::min(job->attemptsDone.load(), total)));
            }
        });
        announcements.start();
        quitting = !ShowWorkProgressUntil(window_, dialog, [&] { return done() || job->cancel.load(); });
        dialog_ = nullptr;
    }
    // Cancelled: the thread stops within a few hundred attempts; the window
    // waits for it without taking input.
    if (!quitting && !done()) quitting = !WaitHandlingEvents(QEventLoop::ExcludeUserInputEvents, done);
    const bool cancelled = job->cancel.load();
    if (quitting) job->cancel.store(true);
    worker_.Join();
    if (quitting) return End::kQuitting;
    // A cancel that came too late to stop anything still ends as cancelled:
    // the user was told so.
    if (cancelled) return End::kCancelled;
    if (job->error) std::rethrow_exception(job->error);
    return End::kFinished;
}

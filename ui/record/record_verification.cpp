#include "ui/record/record_verification.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <exception>
#include <filesystem>
#include <new>

#include "digest/sha256.h"
#include "limits/limits.h"
#include "run_record/record_file.h"
#include "run_record/verification_line.h"
#include "ui/platform/text_conversion.h"

namespace {

std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

// How often the waiting window looks at the verification's thread.
constexpr int kPollMs = 20;

}  // namespace

QString VerificationLine(const QString& path, const run_record::VerificationWatch& watch) {
    return QStringFromText(run_record::VerifyRecordFileReport(QFile::encodeName(path).toStdString(),
                                                              QFileInfo(path).fileName().toStdString(), watch, &Sha256)
                               .line);
}

VerifiedFile VerifyFileAs(const QString& path, const run_record::VerificationWatch& watch,
                          const run_record::SearchVerifying& how) {
    const std::string shownName = QFileInfo(path).fileName().toStdString();
    // As VerifyRecordFileReport, also telling whether the record is a search's.
    try {
        const run_record::RunRecord record = run_record::LoadRecordFile(QFile::encodeName(path).toStdString(), &Sha256);
        const run_record::Verification verification = record.search ? run_record::VerifySearchRecord(record, how, watch)
                                                                    : run_record::VerifyRecord(record, watch);
        return {QStringFromText(verification.line), record.search.has_value()};
    } catch (const run_record::RecordError& refused) {
        return {QStringFromText(run_record::RefusalLine(shownName, refused.what())), false};
    } catch (const std::bad_alloc&) {
        return {QStringFromText(run_record::RefusalLine(shownName, "内存不足。")), false};  // out of memory
    }
}

// Shared by the window and the verification's thread, which outlives
// neither: the window waits for it before it lets go of the job.
struct RecordVerifier::Job {
    std::atomic<bool> cancel{false};
    std::atomic<std::int32_t> attemptsMade{0};
    std::atomic<std::int32_t> attemptsRecorded{0};  // 0 while the file is being read
    std::atomic<bool> done{false};
    QString line;               // written before done is set
    bool searchRecord = false;  // likewise
};

RecordVerifier::~RecordVerifier() {
    if (job_) job_->cancel.store(true);
    Finish();
}

void RecordVerifier::Finish() {
    if (worker_.joinable()) worker_.join();
}

std::optional<QString> RecordVerifier::Verify(const QString& path) { return Verify(path, {}); }

std::optional<QString> RecordVerifier::Verify(const QString& path, const run_record::SearchVerifying& how) {
    Finish();
    lastWasSearch_ = false;
    auto job = std::make_shared<Job>();
    job_ = job;
    worker_ = std::thread([job, path, how] {
        // A cancel that came while the file was being read, or too late to
        // stop anything, still ends as cancelled: the user was told so.
        QString line;
        try {
            VerifiedFile verified = VerifyFileAs(path, {&job->attemptsMade, &job->attemptsRecorded, &job->cancel}, how);
            line = std::move(verified.line);
            job->searchRecord = verified.searchRecord;
        } catch (const std::exception& failed) {  // nothing may escape the thread
            line = QStringFromText(run_record::RefusalLine(QFileInfo(path).fileName().toStdString(), failed.what()));
        }
        if (job->cancel.load()) line = QString::fromUtf8(run_record::kVerificationCancelled);
        job->line = std::move(line);
        job->done.store(true, std::memory_order_release);
    });

    const QString name = QFileInfo(path).fileName();
    QElapsedTimer elapsed;
    elapsed.start();
    bool quitting = false;
    // Waits with a loop of its own until `until` holds; false when the
    // program's loops were told to quit meanwhile.
    const auto wait = [&](QEventLoop::ProcessEventsFlags flags, const auto& until) {
        QEventLoop loop;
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
        if (!until())
            loop.exec(flags);
        else
            ours = true;
        return ours;
    };
    const auto done = [&job] { return job->done.load(std::memory_order_acquire); };

    // A short verification: no dialog, and input waits the moment it takes.
    quitting = !wait(QEventLoop::ExcludeUserInputEvents,
                     [&] { return done() || elapsed.elapsed() >= kVerificationProgressDelayMs; });
    if (!quitting && !done()) {
        QProgressDialog dialog(&window_);
        dialog.setObjectName(QStringLiteral("dialog.verify-progress"));
        dialog_ = &dialog;
        dialog.setWindowTitle(QStringLiteral("核对运行记录"));
        dialog.setAccessibleName(QStringLiteral("核对运行记录"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
        dialog.setAccessibleDescription(QStringLiteral("正在核对“%1”，按取消或Esc键停止").arg(name));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        dialog.setMinimumWidth(420);  // the label's changing numbers do not resize it
        dialog.setRange(0, 0);        // busy until the attempts are known
        dialog.setLabelText(QStringLiteral("正在读取“%1”…").arg(name));
        // The button, Escape and the title bar's close button all cancel.
        QObject::connect(&dialog, &QProgressDialog::canceled, [&job] { job->cancel.store(true); });
        QObject::connect(&dialog, &QDialog::rejected, [&job] { job->cancel.store(true); });
        QTimer progress;
        progress.setInterval(100);
        QObject::connect(&progress, &QTimer::timeout, &dialog, [&] {
            const std::int32_t recorded = job->attemptsRecorded.load();
            if (recorded == 0) return;  // still reading
            const std::int32_t made = std::min(job->attemptsMade.load(std::memory_order_relaxed), recorded);
            if (dialog.maximum() != recorded) dialog.setRange(0, recorded);
            dialog.setValue(made);
            dialog.setLabelText(
                QStringLiteral("正在重算“%1”：第%2次尝试，记录为%3次").arg(name).arg(made).arg(recorded));
        });
        progress.start();
        dialog.show();
        quitting = !wait(QEventLoop::AllEvents, [&] { return done() || job->cancel.load(); });
        dialog_ = nullptr;
        dialog.hide();
        // The keyboard goes back to the window, also where no window manager
        // hands it back.
        if (!quitting) window_.activateWindow();
    }
    // Cancelled: the thread stops after the attempt under way (or once the
    // file is read); the window waits for it without taking input.
    if (!quitting && !done()) quitting = !wait(QEventLoop::ExcludeUserInputEvents, done);
    if (quitting) {
        job->cancel.store(true);
        Finish();
        return std::nullopt;
    }
    Finish();
    lastWasSearch_ = job->searchRecord;
    return job->line;
}

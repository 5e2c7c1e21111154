#include "ui/record/record_verification.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <exception>
#include <filesystem>

#include "digest/sha256.h"
#include "limits/limits.h"
#include "run_record/verification_line.h"
#include "ui/background_work_wait.h"
#include "ui/platform/text_conversion.h"

namespace {

std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

}  // namespace

QString VerificationLine(const QString& path, const run_record::VerificationWatch& watch) {
    return VerifyFileAs(path, watch, {}).line;
}

VerifiedFile VerifyFileAs(const QString& path, const run_record::VerificationWatch& watch,
                          const run_record::SearchVerifying& how) {
    const run_record::VerificationReport report = run_record::VerifyRecordFileReport(
        QFile::encodeName(path).toStdString(), QFileInfo(path).fileName().toStdString(), watch, &Sha256, how);
    return {QStringFromText(report.line), report.searchRecord};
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

std::optional<QString> RecordVerifier::Verify(const QString& path) { return Verify(path, {}); }

std::optional<QString> RecordVerifier::Verify(const QString& path, const run_record::SearchVerifying& how) {
    worker_.Join();
    lastWasSearch_ = false;
    auto job = std::make_shared<Job>();
    worker_.Start(std::shared_ptr<std::atomic<bool>>(job, &job->cancel), [job, path, how] {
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
    const std::function<bool()> done = [&job] { return job->done.load(std::memory_order_acquire); };

    // A short verification: no dialog, and input waits the moment it takes.
    bool quitting = !WaitHandlingEvents(QEventLoop::ExcludeUserInputEvents,
                                        [&] { return done() || elapsed.elapsed() >= kVerificationProgressDelayMs; });
    if (!quitting && !done()) {
        QProgressDialog dialog(&window_);
        SetUpWorkProgressDialog(dialog, QStringLiteral("dialog.verify-progress"), QStringLiteral("核对运行记录"),
                                QStringLiteral("正在核对“%1”，按取消或Esc键停止").arg(name), job->cancel);
        dialog_ = &dialog;
        dialog.setRange(0, 0);  // busy until the attempts are known
        dialog.setLabelText(QStringLiteral("正在读取“%1”…").arg(name));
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
        quitting = !ShowWorkProgressUntil(window_, dialog, [&] { return done() || job->cancel.load(); });
        dialog_ = nullptr;
    }
    // Cancelled: the thread stops after the attempt under way (or once the
    // file is read); the window waits for it without taking input.
    if (!quitting && !done()) quitting = !WaitHandlingEvents(QEventLoop::ExcludeUserInputEvents, done);
    if (quitting) {
        job->cancel.store(true);
        worker_.Join();
        return std::nullopt;
    }
    worker_.Join();
    lastWasSearch_ = job->searchRecord;
    return job->line;
}

#pragma once

// Verifying a record file away from the window's thread: the window keeps
// painting and answering while the record is read and its run made again,
// and a verification that takes long shows its progress and can be cancelled.

#include <QString>
#include <optional>

#include "run_record/verify_record.h"
#include "run_record/verify_search.h"
#include "ui/background_work_wait.h"

class QWidget;

// The one line the verification command shows for a record file: the
// verdict, why the file was refused, or that the verification was cancelled.
// `watch` may be empty. Runs on any thread.
QString VerificationLine(const QString& path, const run_record::VerificationWatch& watch);

// The same line for a best-of-N search's record checked as `how` asks, and
// whether the file was a search's record (then the whole search may be asked for).
struct VerifiedFile {
    QString line;
    bool searchRecord = false;
};
VerifiedFile VerifyFileAs(const QString& path, const run_record::VerificationWatch& watch,
                          const run_record::SearchVerifying& how);

// Shown once a verification has taken this long.
inline constexpr int kVerificationProgressDelayMs = 500;

class RecordVerifier {
public:
    explicit RecordVerifier(QWidget& window) : window_(window) {}
    RecordVerifier(const RecordVerifier&) = delete;
    RecordVerifier& operator=(const RecordVerifier&) = delete;

    // Verifies the file on a thread of its own and returns its line. The
    // window's events are handled meanwhile; input to it waits until, after
    // kVerificationProgressDelayMs, a window-modal progress dialog with 取消
    // opens. Returns nothing when the program is ending (its event loops were
    // told to quit): the verification is then cancelled.
    std::optional<QString> Verify(const QString& path);
    // The same, a search's record checked as `how` asks: fast by default, or
    // the whole search made again (as long as the search took).
    std::optional<QString> Verify(const QString& path, const run_record::SearchVerifying& how);
    // Whether the file of the latest verification that ended was a search's record.
    bool LastWasSearch() const { return lastWasSearch_; }

    // The progress dialog while it is open, for tests; null otherwise.
    QWidget* ProgressDialog() const { return dialog_; }

private:
    struct Job;

    QWidget& window_;
    // Let go of, it cancels a verification still under way and waits for its thread.
    WorkThread worker_;
    QWidget* dialog_ = nullptr;
    bool lastWasSearch_ = false;
};

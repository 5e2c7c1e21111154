#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/run_outcome.h"
#include "ui/balance/kept_run.h"
#include "ui/record/record_verification.h"

class BalanceView;
class FileDialogs;
class QAction;
class QMenu;
class TForm1;
struct WindowMenus;

// What the commands that need a run with groups say when there is none.
inline constexpr const char* kMsgNoRunYet = "还没有分组，没有分组统计和运行记录。";
inline constexpr const char* kMsgLastRunWithoutGroups =
    "最近一次分组以提示或错误结束，没有得出分组结果，所以没有分组统计和运行记录。";

// The balance of a run and its record, beside the main window: the stricter
// test as a menu option, the figures view, and the run record to print, to
// save as PDF or as a file, and to verify later. Lives as long as the window,
// as its child; FindBalanceFeature finds it.
class BalanceFeature : public QObject {
public:
    // Puts the commands into the menus and the result grid's context menu and
    // gives the grouping command its rule and weight reading, and hears how
    // every run ends.
    BalanceFeature(TForm1& form, const WindowMenus& menus, QMenu& resultGridMenu);

    core::BalanceRule Rule() const;
    core::WeightReading Weights() const;
    // Keeps the run and its record when it ended with groups, forgets the
    // latest otherwise.
    void RunEnded(const std::optional<core::GroupingOutcome>& outcome);

    // The commands as their menu items run them; each says in a message box
    // when there is nothing to act on.
    void ShowFigures();
    void PrintRecord();
    void SaveRecordAsPdf();
    void SaveRecordFile();
    void VerifyRecordFile();

    // The latest run, when it ended with groups; null before the first run and
    // after a run that ended with a message or an error.
    const KeptRun* LatestRun() const { return Kept(); }
    const run_record::RunRecord* LatestRecord() const {
        const KeptRun* kept = Kept();
        return kept != nullptr ? &kept->record : nullptr;
    }
    std::int64_t RunsSinceStart() const { return runs_; }

    // The pieces behind the commands, given a path. On failure false, with the
    // reason in *error.
    bool WriteRecordFile(const QString& path, QString* error) const;
    bool WritePdf(const QString& path, QString* error) const;
    // The one line the verification command shows for a record file, made
    // on the calling thread.
    QString VerifyFile(const QString& path) const;
    // The verification the command runs, on a thread of its own.
    const RecordVerifier& Verifier() const { return verifier_; }

    QAction* EveryPairOption() const { return everyPair_; }
    QAction* DecimalWeightsOption() const { return decimalWeights_; }
    BalanceView* View() const;
    // What a command that needs a run with groups adds after the run ended at
    // the limit: the closest attempt of a run with a design, or empty.
    void SetLimitNoteSource(std::function<QString()> source) { limitNote_ = std::move(source); }
    // Tests answer the file dialogs themselves.
    void SetFileDialogs(FileDialogs& dialogs) { fileDialogs_ = &dialogs; }
    // What is added to the record of a run that ended with groups, once it
    // is made (the blinding feature's treatment plan); nothing unless set.
    using RecordPlanner = std::function<run_record::RunRecord(run_record::RunRecord record)>;
    void SetRecordPlanner(RecordPlanner planner) { recordPlanner_ = std::move(planner); }
    // What the figures view shows of the latest run (the blinding feature's
    // coded copy); the run itself unless set.
    void SetShownRun(std::function<KeptRun(const KeptRun&)> shown) { shownRun_ = std::move(shown); }

private:
    // The message for a command that needs a run with groups, or empty.
    QString MissingRunMessage() const;
    bool HaveRun() const;
    QString SuggestedName(const QString& stem, const QString& suffix) const;
    // The latest run with its record, made now if it has not been made yet;
    // null when there is none.
    const KeptRun* Kept() const;

    TForm1& form_;
    FileDialogs* fileDialogs_;
    QAction* everyPair_;
    QAction* decimalWeights_;
    QPointer<BalanceView> view_;
    // The latest run's record (figures, texts, two digests) is made when
    // something first needs it, from the moment and number of its run kept
    // here until then: at 10,000 subjects making it costs several times the run.
    mutable std::optional<KeptRun> latest_;
    mutable std::optional<run_record::RecordContext> recordToMake_;
    std::int64_t runs_ = 0;
    RecordVerifier verifier_;
    bool verifying_ = false;
    std::function<QString()> limitNote_;
    RecordPlanner recordPlanner_;
    std::function<KeptRun(const KeptRun&)> shownRun_;
};

void AttachBalanceFeature(TForm1& form, const WindowMenus& menus, QMenu& resultGridMenu);

// The feature attached to `form`, or null.
BalanceFeature* FindBalanceFeature(const TForm1& form);

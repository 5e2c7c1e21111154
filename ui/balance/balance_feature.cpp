/*
 * Attaches to the main window the choice of balance test, the figures view and the commands that
 * save, print and verify a run's record. RunFollowers takes the two check marks into each run's
 * options and calls RunEnded when it is over. RunEnded keeps the outcome but leaves the record
 * unmade; Kept makes it at first need, and the view, the files and the print read it from there. A
 * later run replaces what is kept, and one without an outcome leaves nothing to show or save.
 */
#include "ui/balance/balance_feature.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <chrono>
#include <exception>
#include <filesystem>

#include "core/best_of_search.h"
#include "digest/sha256.h"
#include "grouping_version.h"
#include "run_record/record_clock.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "ui/Unit1.h"
#include "ui/balance/balance_view.h"
#include "ui/balance/strip_plot.h"
#include "ui/best_of/whole_search_offer.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/screen_placement.h"
#include "ui/record/run_record_print.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

namespace {

const QString kRecordFilter = QStringLiteral("运行记录 (*.json);;所有文件 (*)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");

// A function of one fixed signature, so that its address can be handed to the makers of records.
std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

std::string ProgramVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? std::string(GROUPING_VERSION) : version.toStdString();
}

void Tell(const QString& text) { ShowMessage(text.toStdString()); }

// Goes through Qt's own encoding of file names, so that a Chinese path reaches the file system as
// Qt would write it.
std::filesystem::path LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The path with `suffix` added when the user typed a name without one.
QString WithSuffix(QString path, const QString& suffix) {
    // "run" becomes "run.pdf", while "run.txt" stays as typed: a suffix the user chose is not
    // replaced.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
    return path;
}

}  // namespace

// The window is the QObject parent and so deletes the feature with itself. The actions are made
// first, then put into the menus, and the feature joins the runs last, when the check marks that
// its options read exist.
BalanceFeature::BalanceFeature(TForm1& form, const WindowMenus& menus, QMenu& resultGridMenu)
    : QObject(&form), form_(form), fileDialogs_(&SystemFileDialogs()), verifier_(form) {
    // FindBalanceFeature looks for this name, so the two have to change together.
    setObjectName(QStringLiteral("balanceFeature"));

    everyPair_ = new QAction(QStringLiteral("所有组两两比较"), this);
    everyPair_->setObjectName(QStringLiteral("action.grouping.every-pair"));
    everyPair_->setCheckable(true);
    everyPair_->setChecked(false);  // off at every start; nothing is kept between starts
    // "Test on the actual weights, decimals included": the sums count 20.5 as 20.5, not 20.
    decimalWeights_ = new QAction(QStringLiteral("按实际体重（含小数）检验"), this);
    decimalWeights_->setObjectName(QStringLiteral("action.grouping.decimal-weights"));
    decimalWeights_->setCheckable(true);
    decimalWeights_->setChecked(false);  // off at every start, like the stricter test
    auto* figures = new QAction(QStringLiteral("分组统计(&S)..."), this);
    figures->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(figures, &QAction::triggered, this, [this] { ShowFigures(); });
    auto* print = new QAction(QStringLiteral("打印运行记录(&P)..."), this);
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, [this] { PrintRecord(); });
    auto* pdf = new QAction(QStringLiteral("运行记录另存为PDF(&D)..."), this);
    pdf->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(pdf, &QAction::triggered, this, [this] { SaveRecordAsPdf(); });
    auto* save = new QAction(QStringLiteral("保存运行记录(&R)..."), this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(save, &QAction::triggered, this, [this] { SaveRecordFile(); });
    auto* verify = new QAction(QStringLiteral("核对运行记录(&V)..."), this);
    verify->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(verify, &QAction::triggered, this, [this] { VerifyRecordFile(); });
    figures->setObjectName(QStringLiteral("action.grouping.figures"));
    print->setObjectName(QStringLiteral("action.file.print-record"));
    pdf->setObjectName(QStringLiteral("action.file.save-record-pdf"));
    save->setObjectName(QStringLiteral("action.file.save-record"));
    verify->setObjectName(QStringLiteral("action.file.verify-record"));

    menus.grouping->addAction(everyPair_);
    menus.grouping->addAction(decimalWeights_);
    menus.grouping->addSeparator();
    menus.grouping->addAction(figures);
    menus.file->addSeparator();
    menus.file->addActions({save, pdf, print});
    menus.file->addSeparator();
    menus.file->addAction(verify);
    resultGridMenu.addSeparator();
    // The same action objects as in the menu bar, not copies: text, key and enabled state stay
    // alike in both places.
    resultGridMenu.addActions({figures, save, pdf, print});

    // Called when a run gathers its options, so a check mark changed afterwards counts from the
    // next run on.
    form.RunFollowers.AddOptionsPart(*this, [this](core::RunOptions& options) {
        options.rule = Rule();
        options.weights = Weights();
    });
    form.RunFollowers.AddListener(*this,
                                  [this](const std::optional<core::GroupingOutcome>& outcome) { RunEnded(outcome); });
}

// With three groups, the neighbouring rule compares 1 with 2 and 2 with 3; the stricter one also
// compares 1 with 3.
core::BalanceRule BalanceFeature::Rule() const {
    return everyPair_->isChecked() ? core::BalanceRule::kEveryPair : core::BalanceRule::kNeighbouringGroups;
}

core::WeightReading BalanceFeature::Weights() const {
    return decimalWeights_->isChecked() ? core::WeightReading::kDecimal : core::WeightReading::kWholeNumber;
}

// Takes over the end of a run, whether it succeeded or not. What was kept of the run before goes
// first, so a failed run cannot leave older figures to be saved under its name.
void BalanceFeature::RunEnded(const std::optional<core::GroupingOutcome>& outcome) {
    // Counts runs without an outcome too: after one failed run, the first good one has number 2.
    ++runs_;
    latest_.reset();
    recordToMake_.reset();
    if (!outcome) {
        // Figures on screen would belong to an earlier run.
        if (view_ != nullptr) view_->hide();
        return;
    }
    // Date, version and run number are fixed now, because the record itself may be made much
    // later, when a command first asks for it.
    run_record::RecordContext context;
    context.dateTime = run_record::LocalDateTimeText(std::chrono::system_clock::now());
    context.programVersion = ProgramVersion();
    context.runNumber = runs_;
    // The record is still empty here. Code that needs it has to go through Kept, not read latest_
    // directly.
    latest_.emplace(KeptRun{*outcome, {}, {}, std::nullopt});
    // The summary is copied into the kept run; its presence is what later makes Kept choose a
    // search record.
    if (const core::BestOfResult* search = form_.RunFollowers.EndedSearch()) latest_->search = search->summary;
    recordToMake_.emplace(std::move(context));
    // An open view follows the runs; the focus stays where the run left it.
    if (view_ != nullptr && view_->isVisible()) view_->ShowRun(shownRun_ ? shownRun_(*Kept()) : *Kept());
}

// Gives the latest run with its record made, or null when there is none. Although const, it fills
// in the record on the first call, and later calls return the same one. The pointer leads into
// latest_, so it is good until the next run ends.
const KeptRun* BalanceFeature::Kept() const {
    if (!latest_) return nullptr;
    if (recordToMake_) {
        // The record as it would have been made when the run ended: the same
        // outcome, date and time, and run number.
        // A search's record holds what its attempts came to.
        run_record::RunRecord record =
            latest_->search ? run_record::MakeSearchRecord(core::BestOfResult{latest_->outcome, *latest_->search},
                                                           *recordToMake_, &Sha256)
                            : run_record::MakeRecord(latest_->outcome, *recordToMake_, &Sha256);
        // The planner sees the record once, and what it returns is what gets shown, saved and
        // printed.
        latest_->record = recordPlanner_ ? recordPlanner_(std::move(record)) : std::move(record);
        // Cleared only after the record is in place: if making it throws, the next call tries
        // again.
        recordToMake_.reset();
    }
    return &*latest_;
}

BalanceView* BalanceFeature::View() const { return view_.data(); }

bool BalanceFeature::HaveRun() const { return latest_.has_value(); }

// An empty text means that there is a run, which is how the commands use it as their guard.
// Otherwise it tells apart a program that has not run yet and a last run that left no groups, the
// latter with a note on a second line where there is one.
QString BalanceFeature::MissingRunMessage() const {
    if (HaveRun()) return {};
    if (runs_ == 0) return QString::fromUtf8(kMsgNoRunYet);
    const QString note = limitNote_ ? limitNote_() : QString();
    return QString::fromUtf8(kMsgLastRunWithoutGroups) + (note.isEmpty() ? QString() : QLatin1Char('\n') + note);
}

// For run 3, the stem 运行记录 and the suffix pdf give "运行记录-第3次运行.pdf". Asking for the number makes
// the record if it is not made yet.
QString BalanceFeature::SuggestedName(const QString& stem, const QString& suffix) const {
    return QStringLiteral("%1-第%2次运行.%3")
        .arg(stem)
        .arg(Kept() != nullptr ? Kept()->record.runNumber : 0)
        .arg(suffix);
}

void BalanceFeature::ShowFigures() {
    if (const QString missing = MissingRunMessage(); !missing.isEmpty()) return Tell(missing);
    // Made at the first use and used again after that; closing or hiding it does not call for a
    // new one while the pointer holds.
    if (view_ == nullptr) view_ = new BalanceView(&form_, *fileDialogs_);
    // Opened, it starts on the picture, which speaks the conclusion; shown
    // again while open, the focus stays where the user left it.
    if (!view_->isVisible()) view_->Plot().setFocus(Qt::OtherFocusReason);
    view_->ShowRun(shownRun_ ? shownRun_(*Kept()) : *Kept());
    // Beside the main window, so that the result grid stays in view; where
    // it stays while open, and the user may move it.
    if (!view_->isVisible()) ShowBeside(view_, &form_);
    view_->show();
    view_->raise();
    view_->activateWindow();
}

void BalanceFeature::PrintRecord() {
    if (const QString missing = MissingRunMessage(); !missing.isEmpty()) return Tell(missing);
    PrintRecordWithPreview(Kept()->record, &form_);
}

void BalanceFeature::SaveRecordAsPdf() {
    if (const QString missing = MissingRunMessage(); !missing.isEmpty()) return Tell(missing);
    const QString path =
        fileDialogs_->SavePath(&form_, QStringLiteral("运行记录另存为PDF"),
                               SuggestedName(QStringLiteral("运行记录"), QStringLiteral("pdf")), kPdfFilter);
    // An empty path means that no file was chosen: nothing is written and nothing is said.
    if (path.isEmpty()) return;
    QString error;
    // A record of thousands of subjects takes seconds to lay out.
    const QString target = WithSuffix(path, QStringLiteral("pdf"));
    // Qt keeps override cursors on a stack, so each set needs its restore. It comes before the
    // error box, which would otherwise open under the waiting cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WritePdf(target, &error);
    QApplication::restoreOverrideCursor();
    if (!written) return Tell(error);
    Announce(form_, FileDoneAnnouncement(QStringLiteral("已保存运行记录PDF"), target));
}

void BalanceFeature::SaveRecordFile() {
    if (const QString missing = MissingRunMessage(); !missing.isEmpty()) return Tell(missing);
    const QString path =
        fileDialogs_->SavePath(&form_, QStringLiteral("保存运行记录"),
                               SuggestedName(QStringLiteral("运行记录"), QStringLiteral("json")), kRecordFilter);
    if (path.isEmpty()) return;
    QString error;
    // The completed name is used for the writing and for the announcement, so the user hears the
    // name the file really has.
    const QString written = WithSuffix(path, QStringLiteral("json"));
    if (!WriteRecordFile(written, &error)) return Tell(error);
    Announce(form_, FileDoneAnnouncement(QStringLiteral("已保存运行记录"), written));
}

// Verifies a chosen record file and tells the result. No run is needed, since it reads the file
// and not what is kept here.
void BalanceFeature::VerifyRecordFile() {
    const QString path = fileDialogs_->OpenPath(&form_, QStringLiteral("核对运行记录"), kRecordFilter);
    // Events are handled while a verification waits, so the command can come a second time in the
    // middle of it; the flag turns that one away.
    if (path.isEmpty() || verifying_) return;
    verifying_ = true;
    // No value means that the program is ending, and then no further box may open. Otherwise it is
    // the line to tell.
    std::optional<QString> line = verifier_.Verify(path);
    if (line && verifier_.LastWasSearch()) {
        // A search's record was checked on its chosen attempt: the whole search on request.
        if (OfferWholeSearch(form_, *line)) {
            // The second pass replaces the first line with the result of the whole search. If the
            // offer is declined, nothing more is told here.
            line = verifier_.Verify(path, run_record::SearchVerifying{true, 0});
            if (line) Tell(*line);
        }
    } else if (line) {
        Tell(*line);
    }
    verifying_ = false;
    if (!line) return;  // the program is ending
    // The keyboard back to the window after the progress dialog and the box,
    // also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) form_.activateWindow();
}

// Writes without opening a box: the reason for a failure goes into `error`, which may be null. The
// commands decide whether to show it.
bool BalanceFeature::WriteRecordFile(const QString& path, QString* error) const {
    const KeptRun* kept = Kept();
    if (kept == nullptr) {
        if (error != nullptr) *error = MissingRunMessage();
        return false;
    }
    try {
        run_record::SaveRecordFile(LocalPath(path), kept->record);
        return true;
    } catch (const run_record::RecordError& failed) {
        // Only a RecordError is turned into a text; other exceptions pass on to the caller.
        if (error != nullptr) *error = QString::fromUtf8(failed.what());
        return false;
    }
}

bool BalanceFeature::WritePdf(const QString& path, QString* error) const {
    const KeptRun* kept = Kept();
    if (kept == nullptr) {
        if (error != nullptr) *error = MissingRunMessage();
        return false;
    }
    return WriteRecordPdf(kept->record, path, error);
}

QString BalanceFeature::VerifyFile(const QString& path) const { return VerificationLine(path, {}); }

// Nothing is stored here: the constructor makes the window the owner, and FindBalanceFeature finds
// the object again among its children.
void AttachBalanceFeature(TForm1& form, const WindowMenus& menus, QMenu& resultGridMenu) {
    new BalanceFeature(form, menus, resultGridMenu);
}

// Null when no feature has been attached to this window, so callers have to check.
BalanceFeature* FindBalanceFeature(const TForm1& form) {
    // Found by name: the class has no meta-object of its own to find it by.
    return dynamic_cast<BalanceFeature*>(
        form.findChild<QObject*>(QStringLiteral("balanceFeature"), Qt::FindDirectChildrenOnly));
}

/*
 * Ties the design's treatment plan to each run and serves the menu commands that save, show and
 * check the codes and key. Data flows one way: the plan is copied into planAtRun_ when a run
 * starts, PlanRecord adds it to the record and keeps codes and key here, and RunEnded sets the
 * grid's order. The record is made on demand, so asking for it through LatestRecord is what fills
 * codes_ and key_. Commands therefore go through LatestCodes and LatestKey, which tie both to the
 * latest record by its digest, instead of reading the fields directly.
 */
#include "ui/blinding/blinding_feature.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "core/number_text.h"
#include "core/treatment_plan.h"
#include "digest/sha256.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/planned_record.h"
#include "run_record/record_file.h"
#include "run_record/run_record.h"
#include "ui/Unit1.h"
#include "ui/balance/balance_feature.h"
#include "ui/blinding/coded_figures.h"
#include "ui/blinding/coded_result_grid.h"
#include "ui/blinding/key_dialog.h"
#include "ui/blinding/methods_dialog.h"
#include "ui/blinding/sheet_pdf.h"
#include "ui/design/design_feature.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

namespace {

// A plain function, so that its address can be handed to the run_record calls that take a digest
// function.
std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

void Tell(const QString& text) { ShowMessage(TextFromQString(text)); }

// The keyboard back to the window after a dialog of its own closed, also where
// no window manager hands it back.
void GiveKeyboardBack(QWidget& window) {
    // A null active window means that none of the program's windows has the keyboard; if one has
    // it, it is left alone.
    if (QApplication::activeWindow() == nullptr) window.activateWindow();
}

// Encodes the name as Qt itself does for files on this system, for the readers and writers that
// take a std::string path.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString Suffix(BlindingFeature::Format format) {
    switch (format) {
        case BlindingFeature::Format::kCsv: return QStringLiteral("csv");
        case BlindingFeature::Format::kXlsx: return QStringLiteral("xlsx");
        // PDF leaves the switch for the return below, so every path returns a suffix without a
        // default case; Filter and WriteSheet are built the same way.
        case BlindingFeature::Format::kPdf: break;
    }
    return QStringLiteral("pdf");
}

QString Filter(BlindingFeature::Format format) {
    switch (format) {
        case BlindingFeature::Format::kCsv: return QStringLiteral("CSV 文件 (*.csv)");
        case BlindingFeature::Format::kXlsx: return QStringLiteral("Excel 工作簿 (*.xlsx)");
        case BlindingFeature::Format::kPdf: break;
    }
    return QStringLiteral("PDF 文件 (*.pdf)");
}

// The sheet written in `format`: CSV and XLSX through roster_io's writers, PDF as tables.
bool WriteSheet(const QString& path, BlindingFeature::Format format, const roster_io::Sheet& sheet,
                const QString& sheetName, const QString& warning, QString* error) {
    // The CSV and XLSX writers report failure by throwing, which is turned here into false and a
    // reason. The PDF writer is called outside the try, as it reports through its result and
    // error; the warning goes to it alone.
    try {
        switch (format) {
            case BlindingFeature::Format::kCsv:
                roster_io::WriteTextFile(LocalPath(path), roster_io::WriteCsv(run_record::SheetTexts(sheet)));
                return true;
            case BlindingFeature::Format::kXlsx:
                roster_io::WriteSheetXlsxFile(LocalPath(path), TextFromQString(sheetName), sheet);
                return true;
            case BlindingFeature::Format::kPdf: break;
        }
    } catch (const std::exception& failed) {
        if (error != nullptr) *error = QString::fromUtf8(failed.what());
        return false;
    }
    return WriteSheetPdf(path, sheetName, warning, sheet, error);
}

}  // namespace

// Builds the menu, then hooks into the balance feature and the form's run followers. The form is
// the QObject parent and so deletes this object, which lets the lambdas capture this.
BlindingFeature::BlindingFeature(TForm1& form, const WindowMenus& menus)
    : QObject(&form), form_(form), fileDialogs_(&SystemFileDialogs()) {
    // FindBlindingFeature looks the object up by this very name, so the two strings must change
    // together.
    setObjectName(QStringLiteral("blindingFeature"));
    // 盲法 between 分组 and 帮助.
    menu_ = new QMenu(QStringLiteral("盲法(&B)"), menus.help->parentWidget());
    menu_->setObjectName(QStringLiteral("menu.blinding"));
    // If the help menu's parent is no menu bar, the menu is still made and its commands exist, but
    // it is not placed anywhere.
    if (auto* bar = qobject_cast<QMenuBar*>(menus.help->parentWidget()))
        bar->insertMenu(menus.help->menuAction(), menu_);
    byCode_ = new QAction(QStringLiteral("编码名单按编码排序(&O)"), menu_);
    byCode_->setObjectName(QStringLiteral("action.blinding.coded-list-by-code"));
    byCode_->setCheckable(true);  // off: by ID
    menu_->addAction(byCode_);
    menu_->addSeparator();
    const struct {
        const char* name;
        const char* caption;
        bool key;
        Format format;
    } saves[] = {
        {"action.blinding.save-coded-list-csv", "保存编码名单为CSV(&C)...", false, Format::kCsv},
        {"action.blinding.save-coded-list-xlsx", "保存编码名单为Excel(&E)...", false, Format::kXlsx},
        {"action.blinding.save-coded-list-pdf", "编码名单另存为PDF(&P)...", false, Format::kPdf},
        {"action.blinding.save-key-csv", "保存揭盲钥匙为CSV(&K)...", true, Format::kCsv},
        {"action.blinding.save-key-xlsx", "保存揭盲钥匙为Excel(&X)...", true, Format::kXlsx},
        {"action.blinding.save-key-pdf", "揭盲钥匙另存为PDF(&D)...", true, Format::kPdf},
    };
    for (const auto& save : saves) {
        // Copied because the command runs long after this constructor's table is gone; the lambdas
        // hold the value, not a reference to the row.
        const Format format = save.format;
        // The separator hangs on the key's CSV row, so that row has to stay the first of the key's
        // rows in the table.
        if (save.key && format == Format::kCsv) menu_->addSeparator();  // the key's commands apart from the list's
        if (save.key) {
            AddMenuCommand(*menu_, save.name, QString::fromUtf8(save.caption), {}, this,
                           [this, format] { SaveKey(format); });
        } else {
            AddMenuCommand(*menu_, save.name, QString::fromUtf8(save.caption), {}, this,
                           [this, format] { SaveCodedList(format); });
        }
    }
    menu_->addSeparator();
    AddMenuCommand(*menu_, "action.blinding.unblind", QStringLiteral("揭盲(&U)..."), {}, this, [this] { Unblind(); });
    AddMenuCommand(*menu_, "action.blinding.verify-key", QStringLiteral("核对揭盲钥匙(&V)..."), {}, this,
                   [this] { VerifyKey(); });
    AddMenuCommand(*menus.grouping, "action.grouping.methods", QStringLiteral("方法段落(&M)..."), {}, this,
                   [this] { ShowMethods(); });

    // The hooks are set once, here, so the balance feature must be attached before this one.
    // Without them PlanRecord is never called, and codes_ and key_ stay empty.
    if (BalanceFeature* balance = FindBalanceFeature(form_)) {
        balance->SetRecordPlanner([this](run_record::RunRecord record) { return PlanRecord(std::move(record)); });
        balance->SetShownRun([this](const KeptRun& run) {
            const core::CodeAssignment* codes = LatestCodes();
            return codes != nullptr ? CodedRun(run, codes->codeOfGroup) : run;
        });
    }
    // A plan that cannot name or code the groups stops the run before it deals.
    form_.RunFollowers.AddRunCheck(*this, [this] {
        // Asks the same question as PlanRecord, but of the group count in the edit box and before
        // any subject is dealt, so the user can correct the plan without losing a run.
        const DesignFeature* design = FindDesignFeature(form_);
        if (design == nullptr || design->Design().plan.IsEmpty()) return true;
        const core::IntegerReading groups = core::ParseInteger(form_.Edit2->Text());
        if (groups.errorPos != 0 || groups.value < 1) return true;  // the run says what is wrong with the box
        const std::string refusal = core::TreatmentPlanRefusal(design->Design().plan, groups.value);
        if (refusal.empty()) return true;
        Tell(QStringFromText(refusal));
        return false;
    });
    // The plan is taken when a run starts; it changes nothing of the run's options.
    form_.RunFollowers.AddOptionsPart(*this, [this](core::RunOptions&) {
        // Without a design feature the plan is empty, and PlanRecord then hands records back
        // unchanged.
        const DesignFeature* design = FindDesignFeature(form_);
        planAtRun_ = design != nullptr ? design->Design().plan : core::TreatmentPlan{};
    });
    form_.RunFollowers.AddListener(*this,
                                   [this](const std::optional<core::GroupingOutcome>& outcome) { RunEnded(outcome); });
}

// Returns the record with the plan of the run's start, and keeps the codes and key as a side
// effect. All four fields are cleared first, so that an early return leaves nothing of an earlier
// run behind.
run_record::RunRecord BlindingFeature::PlanRecord(run_record::RunRecord record) {
    codes_.reset();
    key_.reset();
    keyRecordDigest_.clear();
    planRefusal_.clear();
    const core::TreatmentPlan& plan = planAtRun_;
    if (plan.IsEmpty()) return record;
    // Checked again with the group count the run really used. A refusal does not lose the run: its
    // record is kept without the plan, and RunEnded tells the user why.
    if (const std::string refusal = core::TreatmentPlanRefusal(plan, record.parameters.groupCount); !refusal.empty()) {
        planRefusal_ = QStringFromText(refusal);
        return record;
    }
    // Stays empty for a plan that names treatments without blinding. When a blinded plan gets no
    // salt, the whole plan is left out, treatment names included.
    std::string salt;
    if (plan.IsBlinded()) {
        try {
            salt = run_record::FreshKeySalt();
        } catch (const std::exception& failed) {
            planRefusal_ = QString::fromUtf8(failed.what());
            return record;
        }
    }
    run_record::PlanParts parts = run_record::AddTreatmentPlan(record, plan, &Sha256, salt);
    codes_ = std::move(parts.codes);
    key_ = std::move(parts.key);
    // Taken after the plan was added, so that it matches the record returned here; LatestCodes
    // compares the two.
    keyRecordDigest_ = record.contentSha256;
    return record;
}

// Order matters for a run with a plan: asking for the record runs PlanRecord, which sets the codes
// the grid needs and the refusal told at the end.
void BlindingFeature::RunEnded(const std::optional<core::GroupingOutcome>& outcome) {
    if (!outcome) {
        // A run without groups leaves no codes: what the grid shows is not coded.
        codes_.reset();
        key_.reset();
        keyRecordDigest_.clear();
    }
    // Only a run with a plan has its record made now (for its codes, or to
    // say why its plan was not used); any other's waits until it is needed.
    if (outcome && !planAtRun_.IsEmpty()) LatestRecord();
    // Null for a run without groups, an unblinded plan or a refused one; the grid then goes by
    // number.
    const core::CodeAssignment* codes = outcome && planAtRun_.IsBlinded() ? LatestCodes() : nullptr;
    if (codes != nullptr) {
        ShowGroupsByCode(*form_.StringGrid2, codes->codeOfGroup);
    } else {
        // Needed after each run that is not coded, since the grid may still be in the code order
        // of the run before.
        ShowGroupsByNumber(*form_.StringGrid2);
    }
    // The plan is tested as well as the refusal: a run without a plan need not have had its record
    // made yet, so planRefusal_ may still hold an earlier run's reason.
    if (outcome && !planAtRun_.IsEmpty() && !planRefusal_.isEmpty()) {
        // "This run was recorded without its treatments and blinding: …"
        Tell(QStringLiteral("本次分组未使用“处理与盲法”：%1").arg(planRefusal_));
    }
}

// Null without a balance feature or a record. The call can make the record and so change codes_
// and key_, although it is const here.
const run_record::RunRecord* BlindingFeature::LatestRecord() const {
    const BalanceFeature* balance = FindBalanceFeature(form_);
    return balance != nullptr ? balance->LatestRecord() : nullptr;
}

// The pointer leads into codes_, so it holds until the next PlanRecord or the next run without
// groups; copy what has to last longer.
const core::CodeAssignment* BlindingFeature::LatestCodes() const {
    // Must come before the look at codes_, because making the record is what fills it.
    const run_record::RunRecord* record = LatestRecord();
    // Codes whose digest differs from the record's belong to another run and are treated as
    // missing.
    if (record == nullptr || !codes_ || record->contentSha256 != keyRecordDigest_) return nullptr;
    return &*codes_;
}

const run_record::BlindKey* BlindingFeature::LatestKey() const {
    // LatestCodes goes first for its checks and because it may make the record, which sets key_
    // too.
    return LatestCodes() != nullptr && key_ ? &*key_ : nullptr;
}

labels::GroupNaming BlindingFeature::LabelNaming() const {
    if (const core::CodeAssignment* codes = LatestCodes()) {
        // The naming keeps its own copy, so it goes on working after a later run has replaced
        // codes_. Groups count from 1: group 1 reads names[0], while group 0 or one past the end
        // gets an empty name.
        const std::vector<std::string> names = codes->codeOfGroup;
        return {"编码", [names](std::size_t group) {
                    return group >= 1 && group <= names.size() ? names[group - 1] : std::string();
                }};
    }
    const run_record::RunRecord* record = LatestRecord();
    // Read from the record, not from the design, which may have been edited since the run; no
    // record means an empty plan.
    const core::TreatmentPlan plan =
        record != nullptr ? run_record::RecordedTreatmentPlan(*record) : core::TreatmentPlan{};
    return {"组别", [plan](std::size_t group) { return core::TreatmentName(plan, static_cast<std::int32_t>(group)); }};
}

// An empty result promises that LatestRecord and LatestCodes are both non-null, and the callers
// dereference them on that promise. The cases go from no run at all, through a run without groups,
// to a run without codes, so the user reads the nearest cause.
QString BlindingFeature::MissingBlindedRun() const {
    const BalanceFeature* balance = FindBalanceFeature(form_);
    if (LatestRecord() == nullptr) {
        return balance == nullptr || balance->RunsSinceStart() == 0
                   ? QStringLiteral("还没有分组，没有编码名单和揭盲钥匙。")
                   : QStringLiteral("最近一次分组没有得出分组结果，没有编码名单和揭盲钥匙。");
    }
    if (LatestCodes() == nullptr) {
        // "The latest run was not blinded: choose 盲法编码 in 分组设计 and group again."
        return QStringLiteral("最近一次分组没有使用盲法编码。请在“分组设计”的“处理与盲法”中选择盲法编码后重新分组。");
    }
    return {};
}

run_record::CodedListOrder BlindingFeature::Order() const {
    return byCode_->isChecked() ? run_record::CodedListOrder::kByCode : run_record::CodedListOrder::kById;
}

bool BlindingFeature::WriteCodedList(const QString& path, Format format, QString* error) const {
    // Checked before the path is touched, so a refused command leaves an existing file as it was.
    if (const QString missing = MissingBlindedRun(); !missing.isEmpty()) {
        if (error != nullptr) *error = missing;
        return false;
    }
    // The order is read from the menu option at each save, so switching it affects the next file
    // without a new run.
    const roster_io::Sheet sheet = run_record::CodedListSheet(*LatestRecord(), *LatestCodes(), Order());
    return WriteSheet(path, format, sheet, QStringLiteral("编码名单"), QString(), error);
}

bool BlindingFeature::WriteKey(const QString& path, Format format, QString* error) const {
    if (const QString missing = MissingBlindedRun(); !missing.isEmpty()) {
        if (error != nullptr) *error = missing;
        return false;
    }
    // The key's own warning travels with the sheet, where the coded list passes an empty one.
    return WriteSheet(path, format, run_record::KeySheet(*LatestKey()), QStringLiteral("揭盲钥匙"),
                      QString::fromUtf8(run_record::kKeyWarning), error);
}

void BlindingFeature::SaveCodedList(Format format) {
    if (const QString missing = MissingBlindedRun(); !missing.isEmpty()) return Tell(missing);
    // Suggests a name with the run's number, for example 编码名单-第3次运行.csv for run 3 as CSV.
    QString path = fileDialogs_->SavePath(
        &form_, QStringLiteral("保存编码名单"),
        QStringLiteral("编码名单-第%1次运行.%2").arg(LatestRecord()->runNumber).arg(Suffix(format)), Filter(format));
    // An empty path means the file dialog was cancelled, which ends the command without a message.
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + Suffix(format);
    QString error;
    if (!WriteCodedList(path, format, &error)) return Tell(error);
    Announce(form_, FileDoneAnnouncement(QStringLiteral("已保存编码名单"), path));
}

void BlindingFeature::SaveKey(Format format) {
    if (const QString missing = MissingBlindedRun(); !missing.isEmpty()) return Tell(missing);
    // The warning first, in a box of its own: the key unblinds the study.
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("保存揭盲钥匙"),
                        QString::fromUtf8(run_record::kKeyWarning) + QStringLiteral("\n\n要保存揭盲钥匙吗？"),
                        QMessageBox::Save | QMessageBox::Cancel, &form_);
    warning.setObjectName(QStringLiteral("dialog.key-warning"));
    warning.button(QMessageBox::Save)->setText(QStringLiteral("保存(&S)"));
    warning.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Enter alone must not save the key; saving takes a deliberate choice.
    warning.setDefaultButton(QMessageBox::Cancel);
    // Anything but the save button counts as no, Escape and closing the box included.
    const bool save = warning.exec() == QMessageBox::Save;
    // Done before the answer is looked at, so the window has the keyboard back after a cancel as
    // well.
    GiveKeyboardBack(form_);
    if (!save) return;
    QString path = fileDialogs_->SavePath(
        &form_, QStringLiteral("保存揭盲钥匙（请单独保管）"),
        QStringLiteral("揭盲钥匙-第%1次运行.%2").arg(LatestRecord()->runNumber).arg(Suffix(format)), Filter(format));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + Suffix(format);
    QString error;
    if (!WriteKey(path, format, &error)) return Tell(error);
    Announce(form_, FileDoneAnnouncement(QStringLiteral("已保存揭盲钥匙"), path));
}

void BlindingFeature::Unblind() {
    if (const QString missing = MissingBlindedRun(); !missing.isEmpty()) return Tell(missing);
    QMessageBox confirm(QMessageBox::Question, QStringLiteral("揭盲"),
                        QStringLiteral("揭盲将显示每个编码对应的组别和处理。\n确定要揭盲吗？"),
                        QMessageBox::Yes | QMessageBox::No, &form_);
    confirm.setObjectName(QStringLiteral("dialog.unblind-confirmation"));
    confirm.button(QMessageBox::Yes)->setText(QStringLiteral("揭盲(&Y)"));
    confirm.button(QMessageBox::No)->setText(QStringLiteral("取消(&N)"));
    // Enter declines, as a key once seen cannot be unseen.
    confirm.setDefaultButton(QMessageBox::No);
    const bool unblind = confirm.exec() == QMessageBox::Yes;
    GiveKeyboardBack(form_);
    if (!unblind) return;
    KeyDialog dialog(&form_, *LatestKey());
    dialog.exec();
    GiveKeyboardBack(form_);
}

void BlindingFeature::ShowMethods() {
    const run_record::RunRecord* record = LatestRecord();
    if (record == nullptr) {
        const BalanceFeature* balance = FindBalanceFeature(form_);
        // Two messages tell apart a program that has not grouped yet and a last run that ended
        // without groups.
        return Tell(balance == nullptr || balance->RunsSinceStart() == 0 ? QString::fromUtf8(kMsgNoRunYet)
                                                                         : QString::fromUtf8(kMsgLastRunWithoutGroups));
    }
    // The dialog runs an event loop of its own; the copy keeps its text independent of the record
    // held by the balance feature.
    const run_record::RunRecord kept = *record;
    MethodsDialog dialog(&form_, kept, *fileDialogs_);
    dialog.exec();
    GiveKeyboardBack(form_);
}

// Needs no run and no window, just the two files. They are read one after the other with separate
// messages, so the user learns which one failed; if both are unreadable, the record is the one
// named.
QString BlindingFeature::KeyVerificationLine(const QString& recordPath, const QString& keyPath) {
    run_record::RunRecord record;
    try {
        record = run_record::LoadRecordFile(LocalPath(recordPath), &Sha256);
    } catch (const std::exception& failed) {
        return QStringLiteral("运行记录无法读取：%1").arg(QString::fromUtf8(failed.what()));
    }
    run_record::BlindKey key;
    try {
        key = run_record::LoadKeyFile(LocalPath(keyPath));
    } catch (const std::exception& failed) {
        return QStringLiteral("揭盲钥匙无法读取：%1").arg(QString::fromUtf8(failed.what()));
    }
    // An empty refusal means that the key belongs to the record; otherwise it is the reason shown.
    const std::string refusal = run_record::KeyRefusal(record, key, &Sha256);
    if (refusal.empty())
        return QStringLiteral("揭盲钥匙与运行记录相符（第%1次运行，%2）。")
            .arg(record.runNumber)
            .arg(QStringFromText(record.dateTime));
    return QStringLiteral("揭盲钥匙与运行记录不符：%1").arg(QStringFromText(refusal));
}

// Works on saved files alone, so it does not ask MissingBlindedRun first. Cancelling either file
// dialog ends it silently.
void BlindingFeature::VerifyKey() {
    const QString record = fileDialogs_->OpenPath(&form_, QStringLiteral("核对揭盲钥匙：选择运行记录"),
                                                  QStringLiteral("运行记录 (*.json);;所有文件 (*)"));
    if (record.isEmpty()) return;
    const QString key = fileDialogs_->OpenPath(&form_, QStringLiteral("核对揭盲钥匙：选择揭盲钥匙文件"),
                                               QStringLiteral("揭盲钥匙 (*.csv *.xlsx);;所有文件 (*)"));
    if (key.isEmpty()) return;
    Tell(KeyVerificationLine(record, key));
}

// Not a leak: the constructor makes the form the parent, and Qt deletes children with their
// parent.
void AttachBlindingFeature(TForm1& form, const WindowMenus& menus) { new BlindingFeature(form, menus); }

BlindingFeature* FindBlindingFeature(const TForm1& form) {
    // Found by name: the class has no meta-object of its own to find it by.
    return dynamic_cast<BlindingFeature*>(
        form.findChild<QObject*>(QStringLiteral("blindingFeature"), Qt::FindDirectChildrenOnly));
}

/*
 * Holds the grouping design that the window's next runs use and connects it to the menu, the
 * dialog, design files and the roster grid. The menu command opens the dialog on the current
 * design, and an accepted result goes through SetDesign, which also updates the grid's columns.
 * When a run's options are assembled, the feature adds pointers to its design and to a slot for
 * the closest attempt, which ClosestAttemptNote later turns into text.
 */
#include "ui/design/design_feature.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <limits>

#include "balance/design_figure_text.h"
#include "core/number_text.h"
#include "core/run_error.h"
#include "run_record/design_file.h"
#include "ui/Unit1.h"
#include "ui/design/design_dialog.h"
#include "ui/design/design_roster_columns.h"
#include "ui/platform/file_dialogs.h"
#include "ui/roster/edit_commands.h"
#include "ui/roster/roster_commands.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

namespace {

const QString kDesignFilter = QStringLiteral("分组设计 (*.json);;所有文件 (*)");

std::filesystem::path LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

DesignFeature::DesignFeature(TForm1& form, const WindowMenus& menus)
    : QObject(&form), form_(form), fileDialogs_(&SystemFileDialogs()) {
    setObjectName(QStringLiteral("designFeature"));
    // Last in the grouping menu, after the test options and the figures, which keep their places.
    menus.grouping->addSeparator();
    action_ = AddMenuCommand(*menus.grouping, "action.grouping.design", QStringLiteral("分组设计(&D)..."),
                             QKeySequence(Qt::CTRL | Qt::Key_D), this, [this] { EditDesign(); });
    // Every run is given the design, and a place for its closest attempt.
    form.RunFollowers.AddOptionsPart(*this, [this](core::RunOptions& options) {
        // RunDesign yields a pointer to design_ rather than a copy, and closest_ is lent by
        // address below, so both must stay in place while the run uses these options.
        options.design = RunDesign();
        closest_.reset();  // what an earlier run left belongs to that run
        // Kept as text because the box can be edited after the run; the note measures the attempt
        // against the tolerance that stood when the run was given its options.
        toleranceText_ = form_.Edit3->Text();
        options.closestAtLimit = &closest_;
    });
}

void DesignFeature::EditDesign() {
    DesignFileAccess files;
    files.open = [this](QWidget* parent, QString* error) { return OpenDesignFile(parent, error); };
    files.save = [this](QWidget* parent, const core::Design& design, QString* error) {
        return SaveDesignFile(parent, design, error);
    };
    // The dialog starts from design_, and its file callbacks only return or write a design, so
    // cancelling leaves design_ as it was even after a file was opened.
    DesignDialog dialog(&form_, design_, std::move(files));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The keyboard back to the window, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) form_.activateWindow();
    if (accepted) SetDesign(dialog.Design());
}

void DesignFeature::SetDesign(const core::Design& design) {
    // ShowDesignColumns compares old with new to decide where cells go, so the old design is
    // copied before it is overwritten.
    const core::Design before = design_;
    design_ = design;
    // The note is worded with design_, so an attempt made under the previous design must not
    // outlive it.
    closest_.reset();
    if (RosterCommands* rosters = RosterCommandsOf(form_)) {
        ShowDesignColumns(form_, rosters->Edits().History(), before, design_);
    }
}

const core::Design* DesignFeature::RunDesign() const { return design_.IsPlain() ? nullptr : &design_; }

QString DesignFeature::ClosestAttemptNote() const {
    if (!closest_) return {};
    double tolerance = 0;
    try {
        tolerance = core::ParseReal(toleranceText_).value;
    } catch (const core::RunError&) {  // the run read it, so this cannot happen; shown as unreachable
        tolerance = std::numeric_limits<double>::infinity();
    }
    return QString::fromUtf8(balance::ClosestAttemptText(*closest_, design_, tolerance));
}

std::optional<core::Design> DesignFeature::OpenDesignFile(QWidget* parent, QString* error) {
    const QString path = fileDialogs_->OpenPath(parent, QStringLiteral("打开设计文件"), kDesignFilter);
    // *error stays untouched: nullopt without a sentence is how the caller tells a cancelled
    // choice from a failed read.
    if (path.isEmpty()) return std::nullopt;
    try {
        return run_record::LoadDesignFile(LocalPath(path));
    } catch (const run_record::DesignFileError& failed) {
        *error = QString::fromUtf8(failed.what());
        return std::nullopt;
    }
}

bool DesignFeature::SaveDesignFile(QWidget* parent, const core::Design& design, QString* error) {
    QString path =
        fileDialogs_->SavePath(parent, QStringLiteral("保存设计文件"), QStringLiteral("分组设计.json"), kDesignFilter);
    if (path.isEmpty()) return false;
    // A bare name gets the extension: "plan" becomes "plan.json", while "plan.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    try {
        run_record::SaveDesignFile(LocalPath(path), design);
    } catch (const run_record::DesignFileError& failed) {
        *error = QString::fromUtf8(failed.what());
        return false;
    }
    Announce(form_, FileDoneAnnouncement(QStringLiteral("已保存设计文件"), path));
    return true;
}

void AttachDesignFeature(TForm1& form, const WindowMenus& menus) { new DesignFeature(form, menus); }

DesignFeature* FindDesignFeature(const TForm1& form) {
    // The class has no Q_OBJECT, so the child is found by its object name and dynamic_cast checks
    // the type; no such child gives null.
    return dynamic_cast<DesignFeature*>(
        form.findChild<QObject*>(QStringLiteral("designFeature"), Qt::FindDirectChildrenOnly));
}

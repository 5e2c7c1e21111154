#include "ui/labels/labels_feature.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "ui/Unit1.h"
#include "ui/balance/balance_feature.h"
#include "ui/labels/labels_dialog.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/window_menus.h"

LabelsFeature::LabelsFeature(TForm1& form, const WindowMenus& menus)
    : QObject(&form), form_(form), fileDialogs_(&SystemFileDialogs()) {
    setObjectName(QStringLiteral("labelsFeature"));
    // After printing the record: the labels are printed from the same run.
    QAction* printRecord = nullptr;
    for (QAction* action : menus.file->actions()) {
        if (action->objectName() == QStringLiteral("action.file.print-record")) printRecord = action;
    }
    action_ = AddMenuCommand(
        *menus.file, "action.file.labels", QStringLiteral("打印标签(&L)..."), QKeySequence(Qt::CTRL | Qt::Key_L), this,
        [this] { PrintLabels(); }, printRecord != nullptr ? ActionAfter(*menus.file, printRecord) : nullptr);
}

void LabelsFeature::PrintLabels() {
    const BalanceFeature* balance = FindBalanceFeature(form_);
    const run_record::RunRecord* record = balance != nullptr ? balance->LatestRecord() : nullptr;
    if (record == nullptr) {
        // No run yet, or the latest ended without groups: nothing to label.
        const bool none = balance == nullptr || balance->RunsSinceStart() == 0;
        ShowMessage(none ? "还没有分组，没有可印的标签。" : "最近一次分组没有得出分组结果，没有可印的标签。");
        return;
    }
    const run_record::RunRecord kept = *record;  // a run ending while the dialog is open changes nothing here
    LabelsDialog dialog(&form_, kept, naming_ ? naming_() : labels::GroupNaming{}, study_ ? study_() : QString(),
                        *fileDialogs_);
    dialog.exec();
    // The keyboard back to the window, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) form_.activateWindow();
}

void AttachLabelsFeature(TForm1& form, const WindowMenus& menus) { new LabelsFeature(form, menus); }

LabelsFeature* FindLabelsFeature(const TForm1& form) {
    // Found by name: the class has no meta-object of its own to find it by.
    return dynamic_cast<LabelsFeature*>(
        form.findChild<QObject*>(QStringLiteral("labelsFeature"), Qt::FindDirectChildrenOnly));
}

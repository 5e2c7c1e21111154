/*
 * Looks up the preview's print and page-setup actions by their translated text, reinserts them
 * before the action that was first, and fits the dialog's size to the screen. An action that is
 * not found is passed over.
 */
#include "ui/record/print_preview_toolbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QToolBar>

namespace {

QAction* ActionNamed(QToolBar& bar, const char* qtText) {
    // The preview names its actions through Qt's own translations.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", qtText);
    for (QAction* action : bar.actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

}  // namespace

void KeepPrintButtonInView(QPrintPreviewDialog& preview) {
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* print = ActionNamed(*bar, "Print");
        QAction* pageSetup = ActionNamed(*bar, "Page setup");
        QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
        // Both go in front of the same action, so the bar then reads Print, Page setup, and the
        // former first one.
        for (QAction* action : {print, pageSetup}) {
            if (action == nullptr || action == first) continue;
            bar->removeAction(action);
            bar->insertAction(first, action);
        }
        if (print != nullptr) {
            bar->insertSeparator(first);
            print->setShortcut(QKeySequence::Print);
            print->setShortcutContext(Qt::WindowShortcut);
        }
    }
    const QScreen* screen =
        preview.parentWidget() != nullptr ? preview.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // On an available area of 1024 by 700 the preview becomes 1000 by 700.
        preview.resize(std::min(room.width(), 1000), std::min(room.height(), 720));
    }
}

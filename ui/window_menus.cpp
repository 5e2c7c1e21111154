/*
 * Builds the window's menu bar and hands back its empty menus for filling; the insertion helper
 * relies on the lookup's null result to mean "append".
 */
#include "ui/window_menus.h"

#include <QApplication>
#include <QMenuBar>

#include "ui/Unit1.h"

WindowMenus AddWindowMenus(TForm1& form) {
    auto* bar = new QMenuBar(&form);
    // Menus use the desktop's font, like the status bar, not the window's.
    QFont systemFont = QApplication::font();
    // Marks every font attribute as explicitly set; otherwise unset ones would be inherited from
    // the form, the bar's parent.
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    bar->setFont(systemFont);
    WindowMenus menus;
    menus.file = bar->addMenu(QStringLiteral("文件(&F)"));
    menus.edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    menus.grouping = bar->addMenu(QStringLiteral("分组(&G)"));
    menus.help = bar->addMenu(QStringLiteral("帮助(&H)"));
    menus.file->setObjectName(QStringLiteral("menu.file"));
    menus.edit->setObjectName(QStringLiteral("menu.edit"));
    menus.grouping->setObjectName(QStringLiteral("menu.grouping"));
    menus.help->setObjectName(QStringLiteral("menu.help"));
    form.SetMenuBar(bar);
    return menus;
}

QAction* ActionAfter(const QMenu& menu, QAction* anchor) {
    const QList<QAction*> actions = menu.actions();
    const qsizetype at = actions.indexOf(anchor);
    // A missing anchor gives -1; without the first test, -1 + 1 would pick item 0.
    return at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
}

void InsertAfter(QMenu& menu, QAction* anchor, QAction* action) {
    // QMenu appends when the item to insert before is null.
    menu.insertAction(ActionAfter(menu, anchor), action);
}

#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QString>

#include "ui/platform/event_handlers.h"

class TForm1;

// The main window's menu bar above the client area. Each added feature puts
// its commands into the menu where a desktop user looks for them.
//
// Object names. Every action, menu, dialog and window the program creates
// carries a stable ASCII object name, set apart from its translated caption,
// by which code and tests find it. The scheme, in lower case, words joined
// by hyphens:
//   action.<menu>.<command>  a command, by the menu bar's menu it sits in
//                            (file, edit, grouping, blinding, help): action.edit.paste,
//                            action.file.export-groups-xlsx; a context menu
//                            shows the same actions
//   menu.<name>              a menu: menu.file ... menu.help (menu.blinding,
//                            盲法, added beside the four by its feature), and the grids'
//                            context menus menu.roster-grid, menu.result-grid
//   dialog.<name>            every dialog and window beside the main window:
//                            dialog.figures, dialog.about, dialog.message,
//                            dialog.sheet-choice (its list: list.sheets) ...
//   window.main              the main window
struct WindowMenus {
    QMenu* file = nullptr;      // 文件: rosters in and out, records, print, exit
    QMenu* edit = nullptr;      // 编辑: undo, copy, paste, select all, delete
    QMenu* grouping = nullptr;  // 分组: how the run judges groups, figures of the last run
    QMenu* help = nullptr;      // 帮助: about the program
};

// Creates the menu bar of `form` with its four menus, empty.
WindowMenus AddWindowMenus(TForm1& form);

// Adds the item `caption` (its object name `name`, see above) with its key to
// `menu`, before `before` or at the end. Triggered, it runs `command` as an
// event handler: an error escaping it is shown in the error box. `context`
// ends the connection when it goes.
template <class Command>
QAction* AddMenuCommand(QMenu& menu, const char* name, const QString& caption, const QKeySequence& keys,
                        QObject* context, Command command, QAction* before = nullptr) {
    auto* action = new QAction(caption, &menu);
    menu.insertAction(before, action);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    QObject::connect(action, &QAction::triggered, context, [command] {
        if (EventHandlersLive()) {
            RunGuarded(command);
        } else {
            command();
        }
    });
    return action;
}

// The item right after `anchor` in `menu`; null at the end or without `anchor`.
QAction* ActionAfter(const QMenu& menu, QAction* anchor);

// Puts `action` right after `anchor` in `menu`, or at its end.
void InsertAfter(QMenu& menu, QAction* anchor, QAction* action);

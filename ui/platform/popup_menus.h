#pragma once

#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// A menu of a menu bar or of another menu has its place under its menu item.
inline bool IsSubmenu(const QMenu& menu) {
    for (QObject* holder : menu.menuAction()->associatedObjects()) {
        if (holder != &menu &&
            (qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QMenuBar*>(holder) != nullptr)) {
            return true;
        }
    }
    return false;
}

// The popup menus that `owner` opened and that are on the screen now: a
// screen reader finds a context menu under the control or window it belongs
// to, as Qt lists popups nowhere else.
inline QList<QMenu*> ShownPopupMenus(const QWidget* owner) {
    QList<QMenu*> shown;
    for (QObject* object : owner->children()) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (menu != nullptr && menu->isVisible() && !IsSubmenu(*menu)) shown.append(menu);
    }
    return shown;
}

#pragma once

class QAccessibleInterface;
class QAction;
class QMenu;

// A menu as a screen reader reads it: named by its title, its items in
// order, under the item or the control that opened it.
QAccessibleInterface* NewMenuAccessible(QMenu* menu);

// An item of a menu or of the menu bar as a screen reader reads it: its
// caption, its shortcut (in the key binding screen readers read as
// "mnemonic;path;accelerator"), whether it can be checked and is, and its
// submenu. A check item is presented as a check box. Its parent is the menu that shows it, or the first one it is in.
QAccessibleInterface* NewMenuItemAccessible(QAction* action);

// Whether `action` sits in a menu or a menu bar, where it is a menu item.
bool IsMenuAction(const QAction* action);

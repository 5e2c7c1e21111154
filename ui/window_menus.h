#pragma once

#include <QMenu>

class TForm1;

// The main window's menu bar above the client area. Each added feature puts
// its commands into the menu where a desktop user looks for them.
struct WindowMenus {
    QMenu* file = nullptr;      // 文件: rosters in and out, records, print, exit
    QMenu* edit = nullptr;      // 编辑: undo, copy, paste, select all, delete
    QMenu* grouping = nullptr;  // 分组: how the run judges groups, figures of the last run
    QMenu* help = nullptr;      // 帮助: about the program
};

// Creates the menu bar of `form` with its four menus, empty.
WindowMenus AddWindowMenus(TForm1& form);

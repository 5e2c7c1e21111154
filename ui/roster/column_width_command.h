#pragma once

class QMenu;
class TForm1;
struct WindowMenus;

// Readable groups: the result grid's columns can be dragged wider, and the
// command 调整列宽以适应内容 (in the edit menu and the result grid's context
// menu) widens them to their texts. Leaving the group-count box, which
// relabels the grid, gives them the designed width again.
void AddColumnWidthCommand(TForm1& form, const WindowMenus& menus, QMenu& resultMenu);

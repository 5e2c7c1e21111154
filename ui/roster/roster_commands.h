#pragma once

#include <QObject>

class EditCommands;
class FileCommands;
class QMenu;
class TForm1;
struct WindowMenus;

// Rosters in, groups out: the edit commands (EditCommands) and the file and
// export commands (FileCommands) in the menus, the grids' context menus
// that show them, and the grids' keys (roster_keys.h), which run the same
// edit commands as the menu items.
class RosterCommands : public QObject {
public:
    RosterCommands(TForm1& form, const WindowMenus& menus);

    EditCommands& Edits() const { return *edits_; }
    FileCommands& Files() const { return *files_; }

    // The result grid's context menu, where other features add their commands.
    QMenu& ResultGridMenu() const { return *resultMenu_; }

private:
    void CreateContextMenus(const WindowMenus& menus);
    void AttachGrids();

    TForm1& form_;
    EditCommands* edits_;
    FileCommands* files_;
    QMenu* rosterMenu_ = nullptr;
    QMenu* resultMenu_ = nullptr;
};

// The commands attached to `form`, or nullptr.
RosterCommands* RosterCommandsOf(TForm1& form);

// Adds the roster and group commands to the window.
void AddRosterCommands(TForm1& form, const WindowMenus& menus);

// The file menu's last item: closes the window, as the exit button does.
void AddExitCommand(TForm1& form, const WindowMenus& menus);

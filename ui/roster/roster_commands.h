#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <string>

#include "ui/roster/roster_files.h"
#include "ui/roster/roster_history.h"
#include "ui/window_menus.h"

class QLineEdit;
class QMenu;
class TForm1;
class TStringGrid;

// Rosters in, groups out: paste and undo in the roster, copy from both grids,
// keyboard entry, roster files and the export of the groups, with their menu
// items, context menus and keys.
//
// The edit commands act where the focus is: in an edit box of the top band on
// its text, in a grid on its cells; with the focus elsewhere on the grid last
// used (the roster at first). A grid's context menu acts on that grid.
class RosterCommands : public QObject {
public:
    RosterCommands(TForm1& form, const WindowMenus& menus);

    // The commands, as the menus and keys run them.
    void Undo();
    void Redo();
    // Copies the marked block of `grid`, or all of it when one cell is marked.
    void Copy(TStringGrid& grid);
    void CopyLongForm();
    // Pastes the clipboard's block into the roster at the top-left marked cell.
    void PasteBlock();
    // Empties the marked cells of the roster as one undoable step.
    void ClearMarkedCells();
    void SelectAll(TStringGrid& grid);

    // The file commands on a given path (the menu items ask for it first).
    bool OpenRoster(const std::string& path);
    bool SaveRoster(const std::string& path);
    bool ExportCsv(const std::string& path);
    bool ExportXlsx(const std::string& path);

    // The run record that the workbook's third sheet shows, once one is kept.
    void SetRunRecordSource(RunRecordSource source) { runRecord_ = std::move(source); }

    RosterHistory& History() { return history_; }

    // The result grid's context menu, where other features add their commands.
    QMenu& ResultGridMenu() const { return *resultMenu_; }

    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* copyLongFormAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* exportCsvAction = nullptr;
    QAction* exportXlsxAction = nullptr;

private:
    bool AnnouncedIfDone(bool done, const char* what, const std::string& path);
    void CreateActions(const WindowMenus& menus);
    void AttachGrids();
    // The window is going: no more reacting to what its teardown does.
    void Detach();
    void PopUp(TStringGrid& grid, QMenu& menu, const QPoint& where);
    // Before a menu opens: what each item does now; afterwards every item is
    // enabled again, so that its key always reaches its command.
    void ShowActionStates();
    void EnableAllActions();

    QLineEdit* FocusedTextBox() const;
    TStringGrid& TargetGrid() const;
    // The roster has the focus, or its context menu is open.
    bool RosterInUse() const;
    // The file dialog, proposing `fileName` when saving; empty when the user cancels.
    std::string AskPath(bool saving, const QString& title, const QString& filter, const QString& fileName);

    TForm1& form_;
    RosterHistory history_;
    RunRecordSource runRecord_;
    QPointer<TStringGrid> lastGrid_;
    TStringGrid* contextGrid_ = nullptr;
    QMetaObject::Connection focusTracking_;
    QMenu* rosterMenu_ = nullptr;
    QMenu* resultMenu_ = nullptr;
    QString lastDirectory_;
};

// The commands attached to `form`, or nullptr.
RosterCommands* RosterCommandsOf(TForm1& form);

// Adds the roster and group commands to the window.
void AddRosterCommands(TForm1& form, const WindowMenus& menus);

// The file menu's last item: closes the window, as the exit button does.
void AddExitCommand(TForm1& form, const WindowMenus& menus);

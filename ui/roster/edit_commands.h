#pragma once

#include <QObject>
#include <QPointer>

#include "ui/roster/roster_history.h"

class QAction;
class QLineEdit;
class QMenu;
class QPoint;
class TForm1;
class TStringGrid;
struct WindowMenus;

// The edit commands of the window: undo, redo, copy, paste, delete and
// select all. Each is one function, run alike by its menu item (also in a
// grid's context menu) and by its key in a grid; only the place differs.
//
// A menu item acts where the focus is: in an edit box of the top band on its
// text, in a grid on its cells; with the focus elsewhere on the grid last
// used (the roster at first). While a grid's context menu is open, on that
// grid. A key acts on the grid it was pressed in, and may leave itself to
// the roster's cell editor, which then handles it as an edit box does.
class EditCommands : public QObject {
public:
    // Where a command acts.
    struct Place {
        QLineEdit* textBox = nullptr;     // an edit box of the top band has the keyboard
        TStringGrid* grid = nullptr;      // otherwise the grid acted on
        QLineEdit* cellEditor = nullptr;  // the roster's cell editor, where the user types in it
        bool rosterInUse = false;         // the roster has the keyboard, or its context menu is open
        bool byKey = false;               // a key, which the cell editor may take for itself
    };

    // Puts the items into the edit menu; its states follow both menus.
    EditCommands(TForm1& form, const WindowMenus& menus);

    // Where a menu item acts now.
    Place ForMenu() const;
    // Where a key pressed in `grid` (or in its cell editor) acts.
    Place ForKeyIn(TStringGrid& grid) const;

    // The commands. True when the command was carried out (or there was
    // nothing to do); false when a key is left to the widget it was pressed in.
    //
    // Undo, Redo: the cell editor's own while it holds typing in this cell,
    // otherwise the roster's history (a whole paste at once).
    bool Undo(const Place& where);
    bool Redo(const Place& where);
    // The marked block of the grid, or all of it when one cell is marked; a
    // key with part of the cell's text marked leaves it to the editor.
    bool Copy(const Place& where);
    // Into the roster only: a block (tab or line break, or only an HTML
    // table) over the cells from the top-left marked one, as one undoable
    // step; one value into the cell editor, as typed; nothing when the
    // clipboard holds no text.
    bool Paste(const Place& where);
    // Empties the marked cells of the roster as one undoable step; a key on
    // one cell leaves it to the editor, which deletes characters.
    bool Delete(const Place& where);
    bool SelectAll(const Place& where);

    // Opens a grid's context menu; the commands act on that grid while it is open.
    void PopUp(TStringGrid& grid, QMenu& menu, const QPoint& where);

    QAction* UndoAction() const { return undo_; }
    QAction* RedoAction() const { return redo_; }
    QAction* CopyAction() const { return copy_; }
    QAction* PasteAction() const { return paste_; }
    QAction* DeleteAction() const { return delete_; }
    QAction* SelectAllAction() const { return selectAll_; }

    RosterHistory& History() { return history_; }

    // The window is going: no more reacting to what its teardown does.
    void Detach();

private:
    void CreateActions(const WindowMenus& menus);
    // Before a menu opens: what each item does now; afterwards every item is
    // enabled again, so that its key always reaches its command.
    void ShowActionStates();
    void EnableAllActions();
    void PasteBlock();
    void ClearMarkedCells();

    QLineEdit* FocusedTextBox() const;
    TStringGrid& TargetGrid() const;
    bool RosterInUse() const;

    TForm1& form_;
    RosterHistory history_;
    QPointer<TStringGrid> lastGrid_;
    TStringGrid* contextGrid_ = nullptr;
    QMetaObject::Connection focusTracking_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* selectAll_ = nullptr;
};

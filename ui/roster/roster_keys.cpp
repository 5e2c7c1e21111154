#include "ui/roster/roster_keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "ui/platform/string_grid.h"
#include "ui/roster/roster_commands.h"
#include "ui/roster/roster_paste.h"

namespace {

bool HasCommandModifier(const QKeyEvent* event) {
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// Keys that move the caret in the cell's text (or move to another cell).
bool IsCaretKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool HandleRosterKey(RosterCommands& commands, TStringGrid& roster, QKeyEvent* event) {
    QLineEdit* editor = roster.CellEditor();
    if (event->matches(QKeySequence::Undo)) {
        if (editor != nullptr && editor->isUndoAvailable()) return false;  // the typing in this cell first
        commands.Undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (editor != nullptr && editor->isRedoAvailable()) return false;
        commands.Redo();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!ClipboardHoldsText(data)) return true;  // nothing usable: nothing changes
        if (!ClipboardHoldsBlock(data)) {
            // One value goes into the cell editor, as typed.
            roster.SetSelection({roster.Col(), roster.Row(), roster.Col(), roster.Row()});
            return false;
        }
        commands.PasteBlock();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        // Part of the cell's text marked: the editor copies it, as an edit box does.
        if (editor != nullptr && editor->hasSelectedText() && editor->selectedText() != editor->text()) return false;
        commands.Copy(roster);
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        commands.SelectAll(roster);
        return true;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        // One cell: the editor deletes characters; a marked block is emptied.
        if (roster.Selection().IsSingleCell()) return false;
        commands.ClearMarkedCells();
        return true;
    }
    if (IsCaretKey(event) && !HasCommandModifier(event) && !roster.Selection().IsSingleCell()) {
        // Working in the text now: the marked block (a paste, say) is let go,
        // so that Delete deletes characters, not the block.
        roster.SetSelection({roster.Col(), roster.Row(), roster.Col(), roster.Row()});
        return false;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !HasCommandModifier(event)) {
        MoveOnEnter(roster, (event->modifiers() & Qt::ShiftModifier) != 0);
        return true;
    }
    if (!HasCommandModifier(event) && !event->text().isEmpty() && event->text().front().isPrint()) {
        // Typing goes into the current cell only: a marked block shrinks to it.
        if (!roster.Selection().IsSingleCell()) {
            roster.SetSelection({roster.Col(), roster.Row(), roster.Col(), roster.Row()});
        }
    }
    return false;
}

bool HandleResultKey(RosterCommands& commands, TStringGrid& result, QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        commands.Copy(result);
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        commands.SelectAll(result);
        return true;
    }
    return false;
}

void MoveOnEnter(TStringGrid& roster, bool backwards) {
    const std::int32_t col = roster.Col();
    const std::int32_t row = roster.Row();
    const std::int32_t lastCol = roster.ColCount() - 1;
    if (!backwards) {
        if (col < lastCol) {
            roster.SetCol(col + 1);
        } else if (row < roster.RowCount() - 1) {
            roster.SetCol(roster.FixedCols());
            roster.SetRow(row + 1);
        } else if (QLineEdit* editor = roster.CellEditor()) {
            editor->selectAll();  // the last cell: stays, ready to be typed over
        }
        return;
    }
    if (col > roster.FixedCols()) {
        roster.SetCol(col - 1);
    } else if (row > roster.FixedRows()) {
        roster.SetCol(lastCol);
        roster.SetRow(row - 1);
    }
}

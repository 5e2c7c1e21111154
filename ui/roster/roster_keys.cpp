#include "ui/roster/roster_keys.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "ui/platform/string_grid.h"
#include "ui/roster/edit_commands.h"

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
        case Qt::Key_Down: return true;
        default: return false;
    }
}

}  // namespace

bool HandleRosterKey(EditCommands& commands, TStringGrid& roster, QKeyEvent* event) {
    const EditCommands::Place here = commands.ForKeyIn(roster);
    if (event->matches(QKeySequence::Undo)) return commands.Undo(here);
    if (event->matches(QKeySequence::Redo)) return commands.Redo(here);
    if (event->matches(QKeySequence::Paste)) return commands.Paste(here);
    if (event->matches(QKeySequence::Copy)) return commands.Copy(here);
    if (event->matches(QKeySequence::SelectAll)) return commands.SelectAll(here);
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) return commands.Delete(here);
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

bool HandleResultKey(EditCommands& commands, TStringGrid& result, QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return commands.Copy(commands.ForKeyIn(result));
    if (event->matches(QKeySequence::SelectAll)) return commands.SelectAll(commands.ForKeyIn(result));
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

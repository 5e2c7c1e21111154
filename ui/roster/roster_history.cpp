/*
 * Keeps the roster's undo steps on a QUndoStack, each holding the texts, row count and total box
 * text on both sides of a change. Apply carries out a change and then pushes it; typing is already
 * in the grid, so only its cell and old text are remembered until CommitTyping makes a step of
 * them. Pending typing is committed before another step is pushed, undone or redone, so the stack
 * keeps the order in which cells changed.
 */
#include "ui/roster/roster_history.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <utility>

#include "ui/Unit1.h"

namespace {

// Drops the cell editor's own undo steps, which the history has taken over,
// keeping its caret and selection.
void ForgetEditorUndo(TStringGrid& grid) {
    QLineEdit* editor = grid.CellEditor();
    if (editor == nullptr || (!editor->isUndoAvailable() && !editor->isRedoAvailable())) return;
    const int selectionStart = editor->selectionStart();
    const int selectionLength = editor->selectionLength();
    const int caret = editor->cursorPosition();
    // Setting the same text is what clears a QLineEdit's undo and redo. It also drops the
    // selection and moves the caret to the end, so both are saved above and put back below.
    editor->setText(editor->text());
    if (selectionLength > 0) {
        editor->setSelection(selectionStart, selectionLength);
    } else {
        editor->setCursorPosition(caret);
    }
}

}  // namespace

class RosterHistory::Step : public QUndoCommand {
public:
    Step(RosterHistory& history, const QString& caption, RosterChange change)
        : QUndoCommand(caption), history_(history), change_(std::move(change)) {}

    void undo() override { history_.Show(change_, false); }
    void redo() override {
        // Pushed after it was carried out: the first redo is the push itself.
        if (pushed_) history_.Show(change_, true);
        pushed_ = true;
    }

private:
    // The history owns the stack and the stack owns its steps, so this reference outlives every
    // use.
    RosterHistory& history_;
    RosterChange change_;
    bool pushed_ = false;
};

RosterHistory::RosterHistory(TForm1& form, QObject* parent) : QObject(parent), form_(form) {
    // QUndoStack accepts a limit only while it is empty, so this comes before any push. Past the
    // limit the oldest steps are dropped.
    stack_.setUndoLimit(kMaxSteps);
    TStringGrid& roster = *form_.StringGrid1;
    // Only the first edit in a cell records the old text; later ones return early. Typing "12"
    // over "7" thus gives one step, "7" -> "12", not one for each character.
    roster.OnEditText = [this](std::int32_t col, std::int32_t row) {
        if (typing_ && (col != typedCol_ || row != typedRow_)) CommitTyping();
        if (typing_) return;
        typing_ = true;
        typedCol_ = col;
        typedRow_ = row;
        textBeforeTyping_ = form_.StringGrid1->Cells(col, row);
    };
    // While showing_ is set the current cell moves because of the history's own writing, for
    // instance when rows are removed. Committing then could push a step in the middle of an undo.
    cellTracking_ = connect(roster.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!showing_) CommitTyping();
    });
}

// Typing that ends at the old text counts as no change, so it leaves no step behind.
bool RosterHistory::TypingPending() const {
    return typing_ && form_.StringGrid1->Cells(typedCol_, typedRow_) != textBeforeTyping_;
}

void RosterHistory::CommitTyping() {
    if (TypingPending()) {
        const TStringGrid& roster = *form_.StringGrid1;
        RosterChange typed;
        typed.cells.push_back({typedCol_, typedRow_, textBeforeTyping_, roster.Cells(typedCol_, typedRow_)});
        typed.rowsBefore = typed.rowsAfter = roster.RowCount();
        typed.totalBefore = typed.totalAfter = form_.Edit1->Text();
        stack_.push(new Step(*this, QStringLiteral("输入"), std::move(typed)));
    }
    typing_ = false;
}

// The order matters: pending typing is committed while its cell still shows it, and the editor's
// own undo is cleared before the cells change, or it could bring back a text this step has
// replaced.
void RosterHistory::Apply(const QString& caption, RosterChange change) {
    CommitTyping();
    ForgetEditorUndo(*form_.StringGrid1);
    TStringGrid& roster = *form_.StringGrid1;
    showing_ = true;
    change.rowsBefore = roster.RowCount();
    change.totalBefore = form_.Edit1->Text();
    for (const CellEdit& cell : change.cells) roster.SetCells(cell.col, cell.row, cell.after);
    // An empty total means that the change leaves the total box alone.
    if (!change.totalAfter.empty()) {
        // As if the total had been typed and its box left.
        form_.Edit1->SetText(change.totalAfter);
        form_.Edit1Exit(form_.Edit1);
    } else {
        change.totalAfter = change.totalBefore;
    }
    // Read after the exit handler, which may have changed the number of rows.
    change.rowsAfter = roster.RowCount();
    showing_ = false;
    stack_.push(new Step(*this, caption, std::move(change)));
}

void RosterHistory::Show(const RosterChange& change, bool after) {
    TStringGrid& roster = *form_.StringGrid1;
    showing_ = true;
    for (const CellEdit& cell : change.cells) roster.SetCells(cell.col, cell.row, after ? cell.after : cell.before);
    // The row count is set directly, so the total box below gets its text without its exit handler
    // being run.
    roster.SetRowCount(after ? change.rowsAfter : change.rowsBefore);
    if (change.totalBefore != change.totalAfter) form_.Edit1->SetText(after ? change.totalAfter : change.totalBefore);
    showing_ = false;
}

// Pending typing counts because Undo commits it first and then takes back that very step.
bool RosterHistory::CanUndo() const { return stack_.canUndo() || TypingPending(); }

bool RosterHistory::CanRedo() const { return stack_.canRedo(); }

void RosterHistory::Undo() {
    CommitTyping();
    ForgetEditorUndo(*form_.StringGrid1);
    stack_.undo();
}

void RosterHistory::Redo() {
    // If typing is pending, pushing it discards the undone steps, as a QUndoStack does on any
    // push, and the redo below then finds nothing to do.
    CommitTyping();
    ForgetEditorUndo(*form_.StringGrid1);
    stack_.redo();
}

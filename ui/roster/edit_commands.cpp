/*
 * Routes undo, redo, copy, paste, delete and select-all to whatever the user is working in: a text
 * box, the roster's cell editor or one of the two grids. Each command takes a Place, built by
 * ForMenu from the focus for menus and shortcuts, or by ForKeyIn for a key pressed in a grid, and
 * tries the text box first, then the cell editor or the grid. A command returns true once it has
 * dealt with the request and false to leave it to the caller, which lets a key go on to the cell
 * editor. Block pastes and the clearing of marked cells go through history_, so that they can be
 * undone as one step.
 */
#include "ui/roster/edit_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include "roster_io/errors.h"
#include "ui/Unit1.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/message_boxes.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_headings.h"
#include "ui/roster/roster_paste.h"
#include "ui/screen_reader/announcements.h"
#include "ui/window_menus.h"

namespace {

// A paste without a key is refused as the key's is when it would make the
// text too long, before the editor inserts anything.
void PasteChecked(QLineEdit& editor) {
    if (!RefusePasteIfTooLong(editor)) editor.paste();
}

constexpr const char* kCopyCaption = "复制(&C)";
constexpr const char* kCopyAllCaption = "复制全部(&C)";

// The equality test is needed because isAncestorOf does not count a widget as its own ancestor.
// With no focus widget at all the answer is false.
bool Inside(const QWidget* container, const QWidget* widget) {
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

void MarkCurrentCellOnly(TStringGrid& grid) { grid.SetSelection({grid.Col(), grid.Row(), grid.Col(), grid.Row()}); }

}  // namespace

EditCommands::EditCommands(TForm1& form, const WindowMenus& menus)
    : QObject(&form), form_(form), history_(form, this), lastGrid_(form.StringGrid1) {
    CreateActions(menus);
    // Focus that moves to neither grid, such as to a button or a text box, leaves lastGrid_ as it
    // was, so a later menu command still acts on the grid last used.
    focusTracking_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Inside(form_.StringGrid1, now)) lastGrid_ = form_.StringGrid1;
        if (Inside(form_.StringGrid2, now)) lastGrid_ = form_.StringGrid2;
    });
}

void EditCommands::CreateActions(const WindowMenus& menus) {
    QMenu& edit = *menus.edit;
    // The Place is worked out when the action fires, not when it is made, so it reflects the focus
    // of that moment. The command's result is dropped here, as an action has no key to pass on.
    const auto add = [this, &edit](const char* name, const char* caption, QKeySequence keys, auto command) {
        return AddMenuCommand(edit, name, QString::fromUtf8(caption), keys, this,
                              [this, command] { (this->*command)(ForMenu()); });
    };
    undo_ = add("action.edit.undo", "撤消(&U)", QKeySequence::Undo, &EditCommands::Undo);
    redo_ = add("action.edit.redo", "重做(&R)", QKeySequence::Redo, &EditCommands::Redo);
    // Ctrl+Y as well, where the desktop's redo key is only Ctrl+Shift+Z.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) redoKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo_->setShortcuts(redoKeys);
    edit.addSeparator();
    copy_ = add("action.edit.copy", kCopyCaption, QKeySequence::Copy, &EditCommands::Copy);
    paste_ = add("action.edit.paste", "粘贴(&P)", QKeySequence::Paste, &EditCommands::Paste);
    delete_ = add("action.edit.delete", "删除(&D)", QKeySequence::Delete, &EditCommands::Delete);
    edit.addSeparator();
    selectAll_ = add("action.edit.select-all", "全选(&A)", QKeySequence::SelectAll, &EditCommands::SelectAll);

    // Actions are greyed only while a menu is open. A disabled action ignores its shortcut, so a
    // state left over from the last opening could block a key after the focus or clipboard had
    // changed.
    for (QMenu* menu : {menus.file, menus.edit}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { ShowActionStates(); });
        connect(menu, &QMenu::aboutToHide, this, [this] { EnableAllActions(); });
    }
}

void EditCommands::Detach() {
    disconnect(focusTracking_);
    history_.Detach();
}

// The cell editor is named only if it has the focus; otherwise undo and redo go straight to the
// roster's history.
EditCommands::Place EditCommands::ForMenu() const {
    Place place;
    place.textBox = FocusedTextBox();
    place.grid = &TargetGrid();
    QLineEdit* editor = form_.StringGrid1->CellEditor();
    if (editor != nullptr && editor->hasFocus()) place.cellEditor = editor;
    place.rosterInUse = RosterInUse();
    return place;
}

// byKey makes the commands return false where the editor's own handling of the key is wanted. No
// text box is looked for, as the key was pressed in the grid itself.
EditCommands::Place EditCommands::ForKeyIn(TStringGrid& grid) const {
    Place place;
    place.grid = &grid;
    place.rosterInUse = &grid == form_.StringGrid1;
    if (place.rosterInUse) place.cellEditor = grid.CellEditor();
    place.byKey = true;
    return place;
}

bool EditCommands::Undo(const Place& where) {
    if (where.textBox != nullptr) {
        where.textBox->undo();
        return true;
    }
    if (where.cellEditor != nullptr && where.cellEditor->isUndoAvailable()) {
        // The typing in this cell first.
        if (where.byKey) return false;
        where.cellEditor->undo();
        return true;
    }
    // Reached once the editor has no typing left to take back, so repeated undo goes from the
    // characters in the cell to the earlier changes of the roster.
    history_.Undo();
    return true;
}

bool EditCommands::Redo(const Place& where) {
    if (where.textBox != nullptr) {
        where.textBox->redo();
        return true;
    }
    if (where.cellEditor != nullptr && where.cellEditor->isRedoAvailable()) {
        if (where.byKey) return false;
        where.cellEditor->redo();
        return true;
    }
    history_.Redo();
    return true;
}

bool EditCommands::Copy(const Place& where) {
    if (where.textBox != nullptr) {
        where.textBox->copy();
        return true;
    }
    // A key with part of the cell's text marked: the editor copies it, as an
    // edit box does. The menu item copies cells.
    QLineEdit* editor = where.cellEditor;
    // Only a part of the text counts: with "12.5" wholly marked the key copies cells, with just
    // "12" marked it is left to the editor.
    if (where.byKey && editor != nullptr && editor->hasSelectedText() && editor->selectedText() != editor->text()) {
        return false;
    }
    PutTableOnClipboard(GridCells(*where.grid, CopyRange(*where.grid)));
    return true;
}

bool EditCommands::Paste(const Place& where) {
    if (where.textBox != nullptr) {
        PasteChecked(*where.textBox);
        return true;
    }
    TStringGrid& roster = *form_.StringGrid1;
    if (where.grid != &roster) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Tested before plain text, since a block is spread over cells while a single value goes into
    // the editor.
    if (ClipboardHoldsBlock(data)) {
        PasteBlock();
        return true;
    }
    if (!ClipboardHoldsText(data)) return true;  // nothing usable: nothing changes
    // One value goes into the cell editor, as typed: a key's own paste
    // there, on the current cell only.
    if (where.byKey) {
        // The marked block shrinks to the current cell first; returning false then lets the editor
        // paste the value there.
        MarkCurrentCellOnly(roster);
        return false;
    }
    if (QLineEdit* editor = roster.CellEditor()) PasteChecked(*editor);
    return true;
}

bool EditCommands::Delete(const Place& where) {
    if (where.textBox != nullptr) {
        where.textBox->del();
        return true;
    }
    // Only where the user is working: Delete pressed on a button clears nothing.
    if (!where.rosterInUse) return false;
    // A key on one cell: the editor deletes characters; a marked block is emptied.
    if (where.byKey && form_.StringGrid1->Selection().IsSingleCell()) return false;
    ClearMarkedCells();
    return true;
}

bool EditCommands::SelectAll(const Place& where) {
    if (where.textBox != nullptr) {
        where.textBox->selectAll();
        return true;
    }
    TStringGrid& grid = *where.grid;
    grid.SetSelection(grid.AllCells());
    if (QLineEdit* editor = grid.CellEditor()) editor->selectAll();
    return true;
}

void EditCommands::PasteBlock() {
    TStringGrid& roster = *form_.StringGrid1;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!ClipboardHoldsText(data)) return;
    const TGridRect marked = roster.Selection();
    roster_io::Block block;
    // A block pasted over a roster with further columns, from its first
    // column, finds them by its heading; every field is read for that.
    const bool byHeadings = roster.ColCount() > 2 && marked.Left == 0;
    try {
        // Limits the fields read per row to the columns from the marked one to the last: with 5
        // columns and Left at 3, that is 2. Zero is passed when the headings decide, as a wanted
        // column may stand anywhere in the block.
        block = ReadClipboardBlock(*data, byHeadings ? 0 : static_cast<std::size_t>(roster.ColCount() - marked.Left));
    } catch (const roster_io::ReadError& error) {
        ShowMessage(error.code() == roster_io::ReadErrorCode::kTooManyRows
                        ? std::string(kMsgPasteBeyondLimit)
                        : std::string(kMsgPasteFailedPrefix) + error.what());
        return;
    }
    if (std::string missing; byHeadings && !ArrangeByHeadings(roster, block, &missing)) {
        ShowMessage(std::string(kMsgPasteFailedPrefix) + "标题行中没有“" + missing + "”列");
        return;
    }
    // Checked before anything is planned or applied, so a block that is too long is refused whole
    // and the roster stays as it was.
    if (PasteReachesBeyondLimit(block, marked.Top)) {
        ShowMessage(kMsgPasteBeyondLimit);
        return;
    }
    std::optional<PastePlan> plan = PlanPaste(roster, block, marked.Left, marked.Top);
    if (!plan) return;  // nothing to paste
    const TGridRect landed = plan->landed;
    // A paste that alters nothing adds no undo step, but its range is still selected and
    // announced.
    if (!plan->change.cells.empty() || !plan->change.totalAfter.empty()) {
        history_.Apply(QStringLiteral("粘贴"), std::move(plan->change));
    }
    roster.SetSelection(landed);
    // Both ends are inclusive: rows 3 to 5 give 5 - 3 + 1 = 3.
    Announce(form_, QStringLiteral("已粘贴%1行").arg(landed.Bottom - landed.Top + 1));
}

void EditCommands::ClearMarkedCells() {
    TStringGrid& roster = *form_.StringGrid1;
    const TGridRect marked = roster.Selection();
    RosterChange change;
    for (std::int32_t row = marked.Top; row <= marked.Bottom; ++row) {
        for (std::int32_t col = marked.Left; col <= marked.Right; ++col) {
            std::string text = roster.Cells(col, row);
            // Empty cells are left out, so a block with nothing in it yields no change and no undo
            // step.
            if (!text.empty()) change.cells.push_back({col, row, std::move(text), std::string()});
        }
    }
    history_.CommitTyping();
    if (change.cells.empty()) return;
    history_.Apply(QStringLiteral("删除"), std::move(change));
    roster.SetSelection(marked);
}

// The cell editor is a QLineEdit too and is excluded here, or it would be treated as a plain text
// box and bypass the roster's history. Boxes of other windows, such as dialogs, do not count, and
// neither does any box while a grid's context menu is open.
QLineEdit* EditCommands::FocusedTextBox() const {
    if (contextGrid_ != nullptr) return nullptr;
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box == nullptr || box->window() != &form_ || Inside(form_.StringGrid1, box)) return nullptr;
    return box;
}

bool EditCommands::RosterInUse() const {
    if (contextGrid_ != nullptr) return contextGrid_ == form_.StringGrid1;
    return Inside(form_.StringGrid1, QApplication::focusWidget());
}

// The grid whose context menu is open wins over the focus, then comes the focused grid, then the
// one last used, and the roster if there is none.
TStringGrid& EditCommands::TargetGrid() const {
    if (contextGrid_ != nullptr) return *contextGrid_;
    QWidget* focus = QApplication::focusWidget();
    if (Inside(form_.StringGrid1, focus)) return *form_.StringGrid1;
    if (Inside(form_.StringGrid2, focus)) return *form_.StringGrid2;
    return lastGrid_ != nullptr ? *lastGrid_ : *form_.StringGrid1;
}

void EditCommands::ShowActionStates() {
    const Place where = ForMenu();
    QLineEdit* box = where.textBox;
    const bool roster = box == nullptr && where.grid == form_.StringGrid1;
    QLineEdit* editor = roster ? where.cellEditor : nullptr;
    if (box != nullptr) {
        undo_->setEnabled(box->isUndoAvailable());
        redo_->setEnabled(box->isRedoAvailable());
    } else {
        undo_->setEnabled(history_.CanUndo() || (editor != nullptr && editor->isUndoAvailable()));
        redo_->setEnabled(history_.CanRedo() || (editor != nullptr && editor->isRedoAvailable()));
    }
    const TStringGrid& grid = *where.grid;
    // A single cell is no deliberate marking, so it gets the same caption as a fully marked grid.
    const bool wholeGrid = box == nullptr && (grid.Selection().IsSingleCell() || grid.Selection() == grid.AllCells());
    copy_->setText(QString::fromUtf8(wholeGrid ? kCopyAllCaption : kCopyCaption));
    copy_->setEnabled(box == nullptr || box->hasSelectedText());
    const bool clipboardText = ClipboardHoldsText(QGuiApplication::clipboard()->mimeData());
    paste_->setEnabled((box != nullptr || roster) && clipboardText);
    delete_->setEnabled(box != nullptr || where.rosterInUse);
}

// Select-all is missing from the list because ShowActionStates never disables it.
void EditCommands::EnableAllActions() {
    for (QAction* action : {undo_, redo_, copy_, paste_, delete_}) action->setEnabled(true);
}

// contextGrid_ must be set before the states are worked out and stay set while exec runs, as the
// chosen command fires before exec returns and finds its grid through it. Clearing it afterwards
// gives the choice back to the focus, while lastGrid_ keeps this grid.
void EditCommands::PopUp(TStringGrid& grid, QMenu& menu, const QPoint& where) {
    contextGrid_ = &grid;
    lastGrid_ = &grid;
    ShowActionStates();
    menu.exec(where);
    contextGrid_ = nullptr;
    EnableAllActions();
}

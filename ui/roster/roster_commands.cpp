#include "ui/roster/roster_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>

#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "ui/Unit1.h"
#include "ui/screen_reader/announcements.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/platform/application.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/roster/roster_keys.h"
#include "ui/roster/roster_paste.h"

namespace {

// The menu's paste is refused as the key's is when it would make the text
// too long, before the editor inserts anything.
void PasteChecked(QLineEdit& editor) {
    if (!RefusePasteIfTooLong(editor)) editor.paste();
}

constexpr const char* kCopyCaption = "复制(&C)";
constexpr const char* kCopyAllCaption = "复制全部(&C)";

bool Inside(const QWidget* container, const QWidget* widget) {
    return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

RosterCommands::RosterCommands(TForm1& form, const WindowMenus& menus)
    : QObject(&form), form_(form), history_(form, this), lastGrid_(form.StringGrid1) {
    setObjectName(QStringLiteral("rosterCommands"));
    lastDirectory_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    CreateActions(menus);
    AttachGrids();
}

RosterCommands* RosterCommandsOf(TForm1& form) {
    return form.findChild<RosterCommands*>(QStringLiteral("rosterCommands"), Qt::FindDirectChildrenOnly);
}

void AddRosterCommands(TForm1& form, const WindowMenus& menus) { new RosterCommands(form, menus); }

void AddExitCommand(TForm1& form, const WindowMenus& menus) {
    if (!menus.file->isEmpty()) menus.file->addSeparator();
    QAction* exit = menus.file->addAction(QStringLiteral("退出(&X)"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the desktop's Quit key is not defined everywhere
    QObject::connect(exit, &QAction::triggered, &form, [&form] { form.Button2Click(&form); });
}

void RosterCommands::CreateActions(const WindowMenus& menus) {
    auto add = [this](QMenu* menu, const char* caption, QKeySequence keys, auto command) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [command] {
            if (Application != nullptr) {
                Application->RunHandler(command);
            } else {
                command();
            }
        });
        return action;
    };
    openAction = add(menus.file, "打开名单(&O)...", QKeySequence::Open, [this] {
        const std::string path = AskPath(false, QStringLiteral("打开名单"),
                                         QStringLiteral("名单文件 (*.csv *.tsv *.txt);;所有文件 (*)"), {});
        if (!path.empty()) OpenRoster(path);
    });
    saveAction = add(menus.file, "保存名单(&S)...", QKeySequence::Save, [this] {
        const std::string path =
            AskPath(true, QStringLiteral("保存名单"), QStringLiteral("CSV文件 (*.csv)"), QStringLiteral("名单.csv"));
        if (!path.empty()) SaveRoster(path);
    });
    menus.file->addSeparator();
    exportCsvAction = add(menus.file, "导出分组为CSV(&C)...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), [this] {
        const std::string path = AskPath(true, QStringLiteral("导出分组为CSV"), QStringLiteral("CSV文件 (*.csv)"),
                                         QStringLiteral("分组结果.csv"));
        if (!path.empty()) ExportCsv(path);
    });
    exportXlsxAction =
        add(menus.file, "导出分组为Excel(&E)...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), [this] {
            const std::string path = AskPath(true, QStringLiteral("导出分组为Excel"),
                                             QStringLiteral("Excel工作簿 (*.xlsx)"), QStringLiteral("分组结果.xlsx"));
            if (!path.empty()) ExportXlsx(path);
        });

    undoAction = add(menus.edit, "撤消(&U)", QKeySequence::Undo, [this] {
        if (QLineEdit* box = FocusedTextBox()) return box->undo();
        QLineEdit* editor = form_.StringGrid1->CellEditor();
        if (editor != nullptr && editor->hasFocus() && editor->isUndoAvailable()) return editor->undo();
        Undo();
    });
    redoAction = add(menus.edit, "重做(&R)", QKeySequence::Redo, [this] {
        if (QLineEdit* box = FocusedTextBox()) return box->redo();
        QLineEdit* editor = form_.StringGrid1->CellEditor();
        if (editor != nullptr && editor->hasFocus() && editor->isRedoAvailable()) return editor->redo();
        Redo();
    });
    // Ctrl+Y as well, where the desktop's redo key is only Ctrl+Shift+Z.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) redoKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redoAction->setShortcuts(redoKeys);
    menus.edit->addSeparator();
    copyAction = add(menus.edit, kCopyCaption, QKeySequence::Copy, [this] {
        if (QLineEdit* box = FocusedTextBox()) return box->copy();
        Copy(TargetGrid());
    });
    copyLongFormAction = add(menus.edit, "复制分组(长格式)(&L)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                             [this] { CopyLongForm(); });
    pasteAction = add(menus.edit, "粘贴(&P)", QKeySequence::Paste, [this] {
        if (QLineEdit* box = FocusedTextBox()) return PasteChecked(*box);
        if (&TargetGrid() != form_.StringGrid1) return;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (ClipboardHoldsBlock(data)) return PasteBlock();
        if (QLineEdit* editor = form_.StringGrid1->CellEditor(); editor != nullptr && ClipboardHoldsText(data)) {
            PasteChecked(*editor);
        }
    });
    deleteAction = add(menus.edit, "删除(&D)", QKeySequence::Delete, [this] {
        if (QLineEdit* box = FocusedTextBox()) return box->del();
        // Only where the user is working: Delete pressed on a button clears nothing.
        if (RosterInUse()) ClearMarkedCells();
    });
    menus.edit->addSeparator();
    selectAllAction = add(menus.edit, "全选(&A)", QKeySequence::SelectAll, [this] {
        if (QLineEdit* box = FocusedTextBox()) return box->selectAll();
        SelectAll(TargetGrid());
    });

    for (QMenu* menu : {menus.file, menus.edit}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { ShowActionStates(); });
        connect(menu, &QMenu::aboutToHide, this, [this] { EnableAllActions(); });
    }

    rosterMenu_ = new QMenu(&form_);
    rosterMenu_->addActions({undoAction, redoAction});
    rosterMenu_->addSeparator();
    rosterMenu_->addActions({copyAction, pasteAction, deleteAction});
    rosterMenu_->addSeparator();
    rosterMenu_->addAction(selectAllAction);
    resultMenu_ = new QMenu(&form_);
    resultMenu_->addActions({copyAction, copyLongFormAction});
    resultMenu_->addSeparator();
    resultMenu_->addAction(selectAllAction);
    resultMenu_->addSeparator();
    resultMenu_->addActions({exportCsvAction, exportXlsxAction});
    for (QMenu* menu : {rosterMenu_, resultMenu_}) menu->setFont(menus.edit->font());
}

void RosterCommands::AttachGrids() {
    TStringGrid& roster = *form_.StringGrid1;
    TStringGrid& result = *form_.StringGrid2;
    roster.OnKeyDown = [this](QKeyEvent* event) { return HandleRosterKey(*this, *form_.StringGrid1, event); };
    result.OnKeyDown = [this](QKeyEvent* event) { return HandleResultKey(*this, *form_.StringGrid2, event); };
    roster.OnContextPopup = [this](const QPoint& where) { PopUp(*form_.StringGrid1, *rosterMenu_, where); };
    result.OnContextPopup = [this](const QPoint& where) { PopUp(*form_.StringGrid2, *resultMenu_, where); };
    // IDs longer than the column can be read by widening it.
    roster.SetOptions(roster.Options() | goColSizing);
    focusTracking_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Inside(form_.StringGrid1, now)) lastGrid_ = form_.StringGrid1;
        if (Inside(form_.StringGrid2, now)) lastGrid_ = form_.StringGrid2;
    });
    form_.OnDestroy = [this, previous = form_.OnDestroy](TObject* sender) {
        Detach();
        if (previous) previous(sender);
    };
}

void RosterCommands::Detach() {
    disconnect(focusTracking_);
    history_.Detach();
}

QLineEdit* RosterCommands::FocusedTextBox() const {
    if (contextGrid_ != nullptr) return nullptr;
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (box == nullptr || box->window() != &form_ || Inside(form_.StringGrid1, box)) return nullptr;
    return box;
}

bool RosterCommands::RosterInUse() const {
    if (contextGrid_ != nullptr) return contextGrid_ == form_.StringGrid1;
    return Inside(form_.StringGrid1, QApplication::focusWidget());
}

TStringGrid& RosterCommands::TargetGrid() const {
    if (contextGrid_ != nullptr) return *contextGrid_;
    QWidget* focus = QApplication::focusWidget();
    if (Inside(form_.StringGrid1, focus)) return *form_.StringGrid1;
    if (Inside(form_.StringGrid2, focus)) return *form_.StringGrid2;
    return lastGrid_ != nullptr ? *lastGrid_ : *form_.StringGrid1;
}

void RosterCommands::ShowActionStates() {
    QLineEdit* box = FocusedTextBox();
    TStringGrid& grid = TargetGrid();
    const bool roster = box == nullptr && &grid == form_.StringGrid1;
    QLineEdit* editor = form_.StringGrid1->CellEditor();
    const bool editorFocused = roster && editor != nullptr && editor->hasFocus();
    if (box != nullptr) {
        undoAction->setEnabled(box->isUndoAvailable());
        redoAction->setEnabled(box->isRedoAvailable());
    } else {
        undoAction->setEnabled(history_.CanUndo() || (editorFocused && editor->isUndoAvailable()));
        redoAction->setEnabled(history_.CanRedo() || (editorFocused && editor->isRedoAvailable()));
    }
    const bool wholeGrid = box == nullptr && (grid.Selection().IsSingleCell() || grid.Selection() == grid.AllCells());
    copyAction->setText(QString::fromUtf8(wholeGrid ? kCopyAllCaption : kCopyCaption));
    copyAction->setEnabled(box == nullptr || box->hasSelectedText());
    const bool clipboardText = ClipboardHoldsText(QGuiApplication::clipboard()->mimeData());
    pasteAction->setEnabled((box != nullptr || roster) && clipboardText);
    deleteAction->setEnabled(box != nullptr || RosterInUse());
}

void RosterCommands::EnableAllActions() {
    for (QAction* action : {undoAction, redoAction, copyAction, pasteAction, deleteAction}) action->setEnabled(true);
}

void RosterCommands::PopUp(TStringGrid& grid, QMenu& menu, const QPoint& where) {
    contextGrid_ = &grid;
    lastGrid_ = &grid;
    ShowActionStates();
    menu.exec(where);
    contextGrid_ = nullptr;
    EnableAllActions();
}

void RosterCommands::Undo() { history_.Undo(); }

void RosterCommands::Redo() { history_.Redo(); }

void RosterCommands::Copy(TStringGrid& grid) { PutTableOnClipboard(GridCells(grid, CopyRange(grid))); }

void RosterCommands::CopyLongForm() {
    const std::vector<roster_io::LongFormRow> rows = ResultLongForm(*form_.StringGrid2);
    if (rows.empty()) {
        ShowMessage(kMsgNoResultYet);
        return;
    }
    PutLongFormOnClipboard(rows);
}

void RosterCommands::PasteBlock() {
    TStringGrid& roster = *form_.StringGrid1;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!ClipboardHoldsText(data)) return;
    const TGridRect marked = roster.Selection();
    roster_io::Block block;
    try {
        block = ReadClipboardBlock(*data, static_cast<std::size_t>(roster.ColCount() - marked.Left));
    } catch (const roster_io::ReadError& error) {
        ShowMessage(error.code() == roster_io::ReadErrorCode::kTooManyRows
                        ? std::string(kMsgPasteBeyondLimit)
                        : std::string(kMsgPasteFailedPrefix) + error.what());
        return;
    }
    if (PasteReachesBeyondLimit(block, marked.Top)) {
        ShowMessage(kMsgPasteBeyondLimit);
        return;
    }
    std::optional<PastePlan> plan = PlanPaste(roster, block, marked.Left, marked.Top);
    if (!plan) return;  // nothing to paste
    const TGridRect landed = plan->landed;
    if (!plan->change.cells.empty() || !plan->change.totalAfter.empty()) {
        history_.Apply(QStringLiteral("粘贴"), std::move(plan->change));
    }
    roster.SetSelection(landed);
    Announce(form_, QStringLiteral("已粘贴%1行").arg(landed.Bottom - landed.Top + 1));
}

void RosterCommands::ClearMarkedCells() {
    TStringGrid& roster = *form_.StringGrid1;
    const TGridRect marked = roster.Selection();
    RosterChange change;
    for (std::int32_t row = marked.Top; row <= marked.Bottom; ++row) {
        for (std::int32_t col = marked.Left; col <= marked.Right; ++col) {
            std::string text = roster.Cells(col, row);
            if (!text.empty()) change.cells.push_back({col, row, std::move(text), std::string()});
        }
    }
    history_.CommitTyping();
    if (change.cells.empty()) return;
    history_.Apply(QStringLiteral("删除"), std::move(change));
    roster.SetSelection(marked);
}

void RosterCommands::SelectAll(TStringGrid& grid) {
    grid.SetSelection(grid.AllCells());
    if (QLineEdit* editor = grid.CellEditor()) editor->selectAll();
}

// A failure shows a box, which a screen reader reads; success shows nothing
// but is told to it as well.
bool RosterCommands::AnnouncedIfDone(bool done, const char* what, const std::string& path) {
    if (done) Announce(form_, FileDoneAnnouncement(QString::fromUtf8(what), QStringFromText(path)));
    return done;
}

bool RosterCommands::OpenRoster(const std::string& path) {
    return AnnouncedIfDone(OpenRosterFile(form_, history_, path), "已打开名单", path);
}

bool RosterCommands::SaveRoster(const std::string& path) {
    history_.CommitTyping();
    return AnnouncedIfDone(SaveRosterFile(form_, path), "已保存名单", path);
}

bool RosterCommands::ExportCsv(const std::string& path) {
    return AnnouncedIfDone(ExportGroupsCsv(form_, path), "已导出分组", path);
}

bool RosterCommands::ExportXlsx(const std::string& path) {
    return AnnouncedIfDone(ExportGroupsXlsx(form_, path, runRecord_), "已导出分组", path);
}

std::string RosterCommands::AskPath(bool saving, const QString& title, const QString& filter, const QString& fileName) {
    QFileDialog dialog(&form_, title, lastDirectory_, filter);
    dialog.setObjectName(QStringLiteral("rosterFileDialog"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (saving) {
        dialog.setDefaultSuffix(QFileInfo(fileName).suffix());
        dialog.selectFile(fileName);
    }
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The keyboard goes back to the window, also where no window manager would send it there.
    form_.activateWindow();
    if (!chosen) return {};
    const QString path = dialog.selectedFiles().front();
    lastDirectory_ = QFileInfo(path).absolutePath();
    return path.toStdString();
}

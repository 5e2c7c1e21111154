/*
 * Ties the edit and file commands to the window: it creates both, offers their actions in a
 * context menu for each of the two grids, and routes the grids' keys and context requests to them.
 * The menus are made before the grids are attached, since the popup handlers use them. The
 * commands object belongs to the form and is found again by its object name. The exit item is
 * added separately and works without it.
 */
#include "ui/roster/roster_commands.h"

#include <QKeyEvent>
#include <QMenu>

#include "ui/Unit1.h"
#include "ui/roster/edit_commands.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/roster_keys.h"
#include "ui/window_menus.h"

// files_ takes the copy action and the history from edits_, so edits_ has to be declared first in
// the class: members are initialised in declaration order, not in the order of this list.
RosterCommands::RosterCommands(TForm1& form, const WindowMenus& menus)
    : QObject(&form),
      form_(form),
      edits_(new EditCommands(form, menus)),
      files_(new FileCommands(form, menus, edits_->CopyAction(), edits_->History())) {
    setObjectName(QStringLiteral("rosterCommands"));
    CreateContextMenus(menus);
    AttachGrids();
}

// Returns null while no commands have been added to the form.
RosterCommands* RosterCommandsOf(TForm1& form) {
    return form.findChild<RosterCommands*>(QStringLiteral("rosterCommands"), Qt::FindDirectChildrenOnly);
}

// The form, as QObject parent, owns the new object.
void AddRosterCommands(TForm1& form, const WindowMenus& menus) { new RosterCommands(form, menus); }

void AddExitCommand(TForm1& form, const WindowMenus& menus) {
    // An empty menu gets no separator, so it doesn't begin with one. The item goes to the end, so
    // it is last only if the file items were added before.
    if (!menus.file->isEmpty()) menus.file->addSeparator();
    QAction* exit = menus.file->addAction(QStringLiteral("退出(&X)"));
    exit->setObjectName(QStringLiteral("action.file.exit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // the desktop's Quit key is not defined everywhere
    QObject::connect(exit, &QAction::triggered, &form, [&form] { form.Button2Click(&form); });
}

// The menus show the same QAction objects as the menu bar, so text, shortcut and enabled state are
// shared; disabling one here disables it there too.
void RosterCommands::CreateContextMenus(const WindowMenus& menus) {
    const EditCommands& edits = *edits_;
    rosterMenu_ = new QMenu(&form_);
    rosterMenu_->setObjectName(QStringLiteral("menu.roster-grid"));
    rosterMenu_->addActions({edits.UndoAction(), edits.RedoAction()});
    rosterMenu_->addSeparator();
    rosterMenu_->addActions({edits.CopyAction(), edits.PasteAction(), edits.DeleteAction()});
    rosterMenu_->addSeparator();
    rosterMenu_->addAction(edits.SelectAllAction());
    resultMenu_ = new QMenu(&form_);
    resultMenu_->setObjectName(QStringLiteral("menu.result-grid"));
    resultMenu_->addActions({edits.CopyAction(), files_->CopyLongFormAction()});
    resultMenu_->addSeparator();
    resultMenu_->addAction(edits.SelectAllAction());
    resultMenu_->addSeparator();
    resultMenu_->addActions({files_->ExportCsvAction(), files_->ExportXlsxAction()});
    for (QMenu* menu : {rosterMenu_, resultMenu_}) menu->setFont(menus.edit->font());
}

void RosterCommands::AttachGrids() {
    TStringGrid& roster = *form_.StringGrid1;
    TStringGrid& result = *form_.StringGrid2;
    roster.OnKeyDown = [this](QKeyEvent* event) { return HandleRosterKey(*edits_, *form_.StringGrid1, event); };
    result.OnKeyDown = [this](QKeyEvent* event) { return HandleResultKey(*edits_, *form_.StringGrid2, event); };
    roster.OnContextPopup = [this](const QPoint& where) { edits_->PopUp(*form_.StringGrid1, *rosterMenu_, where); };
    result.OnContextPopup = [this](const QPoint& where) { edits_->PopUp(*form_.StringGrid2, *resultMenu_, where); };
    // IDs longer than the column can be read by widening it.
    roster.SetOptions(roster.Options() | goColSizing);
    // The handler set before is captured before the assignment replaces it, and still runs
    // afterwards if there was one. Detach comes first, so the edit commands have stopped reacting
    // by then.
    form_.OnDestroy = [this, previous = form_.OnDestroy](TObject* sender) {
        edits_->Detach();
        if (previous) previous(sender);
    };
}

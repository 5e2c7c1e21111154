#include "ui/roster/column_width_command.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "ui/Unit1.h"
#include "ui/roster/edit_commands.h"
#include "ui/roster/roster_commands.h"
#include "ui/window_menus.h"

void AddColumnWidthCommand(TForm1& form, const WindowMenus& menus, QMenu& resultMenu) {
    TStringGrid& result = *form.StringGrid2;
    result.SetOptions(result.Options() | goColSizing);

    auto* fit = new QAction(QStringLiteral("调整列宽以适应内容(&W)"), &form);
    fit->setObjectName(QStringLiteral("action.edit.fit-column-widths"));
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    QObject::connect(fit, &QAction::triggered, &form, [&result] {
        // A column no wider than the grid shows at once; a longer text keeps its tooltip.
        result.FitColWidthsToTexts(result.viewport()->width());
    });
    QAction* selectAll =
        RosterCommandsOf(form) != nullptr ? RosterCommandsOf(form)->Edits().SelectAllAction() : nullptr;
    InsertAfter(*menus.edit, selectAll, fit);
    InsertAfter(resultMenu, selectAll, fit);

    // Leaving the group-count box lays the grid out anew: at the designed width.
    form.Edit2->OnExit = [&form, relabel = form.Edit2->OnExit](TObject* sender) {
        if (relabel) relabel(sender);
        form.StringGrid2->RestoreDefaultColWidths();
    };
}

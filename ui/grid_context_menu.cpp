/*
 * Builds the one context menu a grid owns as its direct child, or finds it again by name, so
 * features may ask in any order and share it.
 */
#include "ui/grid_context_menu.h"

#include <QApplication>
#include <QMenu>

#include "ui/platform/string_grid.h"

namespace {
constexpr const char* kMenuName = "gridContextMenu";
}

QMenu* GridContextMenu(TStringGrid& grid) {
    if (auto* existing = grid.findChild<QMenu*>(QLatin1String(kMenuName), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    auto* menu = new QMenu(&grid);
    menu->setObjectName(QLatin1String(kMenuName));
    // Like the menu bar, in the desktop's font rather than the window's.
    QFont systemFont = QApplication::font();
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    menu->setFont(systemFont);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // With the menu as context object, the connection ends when the menu goes.
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu, [&grid, menu](const QPoint& at) {
        if (!menu->isEmpty()) menu->popup(grid.viewport()->mapToGlobal(at));
    });
    return menu;
}

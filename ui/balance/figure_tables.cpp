#include "ui/balance/figure_tables.h"

#include <QHeaderView>
#include <QTableView>

#include "ui/balance/text_table_model.h"

QTableView* MakeFigureTable(TextTableModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    // Column widths from the first rows only: a thousand groups cost no more.
    view->horizontalHeader()->setResizeContentsPrecision(64);
    // Tab leaves the table for the next control (the arrow keys move between
    // cells), so the keyboard reaches the tab bar and the buttons; Ctrl+Tab
    // goes on to the tab widget, which turns the page.
    view->setTabKeyNavigation(false);
    return view;
}

void FitColumns(QTableView* view) {
    view->resizeColumnsToContents();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        view->setColumnWidth(c, view->columnWidth(c) + 12);
    }
}

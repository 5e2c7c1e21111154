#pragma once

class QTableView;
class TextTableModel;
class QWidget;

// A read-only table of the figures view: whole rows selected, Tab leaving it.
QTableView* MakeFigureTable(TextTableModel* model, QWidget* parent);

// Every column as wide as its first rows' texts, with a margin.
void FitColumns(QTableView* view);

#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "ui/platform/cell_editor_move.h"

class QAccessibleInterface;
class QLineEdit;
class QWidget;
class TStringGrid;

// Headings a screen reader says with a grid's cells where rows and columns
// mean more than their place: `row` is asked with the grid's row (the heading
// row counted), `column` with its column. An empty text means no heading. A
// grid with a heading row takes its column headings from that row.
struct GridHeadings {
    std::function<QString(std::int32_t row)> row;
    std::function<QString(std::int32_t col)> column;
};
void SetGridHeadings(TStringGrid& grid, GridHeadings headings);

// A grid as a screen reader reads it: a table whose cells know their row,
// column and headings. While the grid shows its cell editor, the editor is
// the table's cell it stands on, an editable cell.
QAccessibleInterface* NewGridAccessible(TStringGrid* grid);
QAccessibleInterface* NewCellEditorAccessible(QLineEdit* editor, TStringGrid* grid);

// The grid whose cell editor `editor` is, or nullptr.
TStringGrid* GridOfEditor(const QWidget* editor);

// Tells a screen reader that the current cell of `grid` has the focus: the
// cell, not only the table, is spoken when the grid is entered.
void AnnounceCurrentCell(TStringGrid* grid);

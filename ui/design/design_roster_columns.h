#pragma once

#include "core/design.h"

class TForm1;
class RosterHistory;

// The roster grid's columns after 编号 and 体重, one per design column, each
// headed by its caption. Without design columns the roster is the designed
// two-column grid in its designed pane.
//
// When the design changes, a column keeps its cells under its caption: a
// column moved in the design takes its cells along, a column renamed in
// place keeps them, a new column starts empty and a dropped column's cells
// are emptied. That is one step of the roster's undo history.
void ShowDesignColumns(TForm1& form, RosterHistory& history, const core::Design& before, const core::Design& after);

// The pane width that shows the roster with `extraColumns` further columns.
int RosterPaneWidth(std::size_t extraColumns);

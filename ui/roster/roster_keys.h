#pragma once

class QKeyEvent;
class EditCommands;
class TStringGrid;

// The keys of the two grids, each the way a spreadsheet user expects it. The
// edit keys run the edit commands, as the menu items do (edit_commands.h).
//
// Roster (keys reaching its cell editor or the grid itself):
//   Ctrl+Z / Ctrl+Y  the editor's own undo while it holds typing in this cell,
//                    otherwise the roster's history (a whole paste at once);
//   Ctrl+V           a block (tab or line break, or only an HTML table) is
//                    pasted over the cells; one value goes into the editor;
//                    an empty clipboard does nothing;
//   Ctrl+C           part of the cell's text marked: the editor copies it;
//                    otherwise the marked block, or the whole roster;
//   Ctrl+A           marks every subject cell;
//   Delete           with a block marked, empties it (one undo step); on one
//                    cell, deletes characters as an edit box does;
//   Enter            ID -> its weight -> the next row's ID; Shift+Enter back;
//   typing, Home, End, arrows
//                    with a block marked, shrink the mark to the current cell,
//                    then act as in an edit box (or move between cells).
// Result grid: Ctrl+C copies the marked block or the whole grid, Ctrl+A marks it all.
// Both return true when they took the key.
bool HandleRosterKey(EditCommands& commands, TStringGrid& roster, QKeyEvent* event);
bool HandleResultKey(EditCommands& commands, TStringGrid& result, QKeyEvent* event);

// Enter in the roster: to the next cell in reading order, or back with
// Shift; the last cell stays, its text marked to be typed over.
void MoveOnEnter(TStringGrid& roster, bool backwards);

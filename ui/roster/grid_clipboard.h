#pragma once

#include <vector>

#include "roster_io/text_table.h"
#include "ui/platform/string_grid.h"

// What the copy commands take from a grid and how they hand it to the
// clipboard, as a spreadsheet pastes it cell for cell.

// The texts of the cells of `range`, row by row.
roster_io::TextTable GridCells(const TStringGrid& grid, const TGridRect& range);

// The whole shown grid, fixed cells (the roster's heading, the result grid's
// labels) included: what the screen shows.
TGridRect WholeGrid(const TStringGrid& grid);

// What Copy takes: the marked block, or the whole grid when only one cell is
// marked or when every cell is (select all).
TGridRect CopyRange(const TStringGrid& grid);

// The allocation in the result grid in long form, one subject a line, in the
// order of the screen: group by group, member by member. The group is named
// by its number. Members whose ID and weight cells are both empty are left out.
std::vector<roster_io::LongFormRow> ResultLongForm(const TStringGrid& result);

// The same with each member's texts of the roster's further columns (the
// design's, after 编号 and 体重): those of the first roster row that bears the
// member's ID, as the run shows and counts that row; empty texts for an ID
// the roster no longer holds.
std::vector<roster_io::LongFormRow> ResultLongForm(const TStringGrid& result, const TStringGrid& roster);

// The headings of the roster's further columns, as the grid shows them.
std::vector<std::string> FurtherColumnHeadings(const TStringGrid& roster);

// Puts the table on the clipboard as tab-separated text and as an HTML table.
void PutTableOnClipboard(const roster_io::TextTable& table);

// Puts the long form on the clipboard as tab-separated text and as an HTML table.
void PutLongFormOnClipboard(const std::vector<roster_io::LongFormRow>& rows,
                            const std::vector<std::string>& otherHeadings = {});

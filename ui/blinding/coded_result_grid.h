#pragma once

#include <string>
#include <vector>

class TStringGrid;

// The result grid of a blinded run: each group under its code ("A组:") and
// the groups in the order of their codes, so that neither a caption nor a
// place in the grid tells a group's number (and so its treatment). Every
// copy and export is made of the grid, so they show the same. The long form
// names each group by its code too (ResultGroupNames).

// Shows the groups of the grid (three rows each, as the run wrote them in
// group order) under `codeOfGroup[g - 1]`, ordered by code.
void ShowGroupsByCode(TStringGrid& grid, const std::vector<std::string>& codeOfGroup);

// Back to the captions 1组:, 2组:, … after a run that was not blinded, when
// the grid showed codes before; the run has written its groups in group order.
void ShowGroupsByNumber(TStringGrid& grid);

// The names the long form gives the grid's groups in their places from 1
// (codes), or empty: the groups are named by their numbers.
std::vector<std::string> ResultGroupNames(const TStringGrid& grid);

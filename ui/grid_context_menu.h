#pragma once

class QMenu;
class TStringGrid;

// The menu a right click on `grid` opens, created on the first request; every
// feature adds its commands to the same menu.
QMenu* GridContextMenu(TStringGrid& grid);

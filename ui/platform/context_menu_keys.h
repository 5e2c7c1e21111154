#pragma once

// Opens the context menu of the control with the keyboard focus with either
// key a desktop user knows for it, the Menu key or Shift+F10, at the place
// being worked on (a box's cursor, a grid's current cell), not where the
// mouse pointer happens to be. Installed once, for the whole application.
void InstallContextMenuKeys();

#pragma once

// What a screen reader learns about the controls of this layer, through Qt's
// accessibility (AT-SPI on Linux):
// - a form is a frame named by its caption;
// - panels and forms list only the children that are shown, so a hidden
//   control (the pool grid) is not in the tree;
// - a status bar has one static text per panel, and a panel whose text
//   reached the screen announces its new text;
// - a grid is a table of cells that know their row, column and headings;
//   its cell editor is the editable cell itself, a new one on every cell;
// - an edit box reads its whole text; menu items tell their shortcut and
//   checked state; a context menu is found under its control or window.
// Installed once, by the application object. What the controls themselves
// tell a screen reader as they change is in accessible_events.h.
void InstallAccessibility();

#pragma once

class TForm1;

// Everything the program adds around the main window's own controls and
// handlers: the menu bar and the commands in it, context menus, and the
// features behind them. Called once, after the window is created and before
// it is shown.
void AttachWindowFeatures(TForm1& form);

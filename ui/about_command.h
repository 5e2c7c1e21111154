#pragma once

#include <QString>

struct WindowMenus;
class TForm1;

// The help menu's 关于 item: the program's name, version and what it does,
// with the keys that drive it.
void AddAboutCommand(TForm1& form, const WindowMenus& menus);

// The text the about box shows.
QString AboutText();

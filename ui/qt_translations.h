#pragma once

// Puts Qt's own texts (the edit boxes' context menu, the buttons and labels of
// file dialogs) into Simplified Chinese, like the rest of the window, from the
// translations installed with Qt. Returns false when they are not installed;
// the program then runs with Qt's English texts.
bool InstallQtChineseTranslations();

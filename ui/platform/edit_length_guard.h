#pragma once

#include <QtGlobal>

class QLineEdit;

// Edit boxes and the grid's cell editor take texts of any content and, up to
// this many characters, of any length. An editor lays out its whole line on
// every keystroke: at this length a keystroke takes some tens of
// milliseconds, at a megabyte over half a second.
inline constexpr qsizetype kMaxEditCharacters = 100000;
inline constexpr const char* kMsgTextTooLong = "文本不能超过100000个字符!";

// Lifts the editor's own limit of 32767 characters, which cuts what is typed,
// pasted or set beyond it. Instead an input that would make the text longer
// than kMaxEditCharacters (a paste, a drop, a typed character) is refused as a
// whole: the text stays as it was, and once the input has been handled the
// simple message box says why. A text set by the program is never refused or
// cut, whatever its length.
void GuardEditLength(QLineEdit& editor);

// Characters (Unicode code points) of a text as the guard counts them.
qsizetype CharacterCount(const QString& text);

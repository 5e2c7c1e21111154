#pragma once

#include <QtGlobal>

#include "limits/limits.h"

class QLineEdit;

// Edit boxes and the grid's cell editor take texts of any content and, up to
// this many characters, of any length. It is what a spreadsheet cell holds,
// and what pasted blocks, roster files and the workbook export take
// (limits/limits.h), so whatever is typed can be saved, opened again and
// exported. An editor lays out its whole line on every keystroke: at this
// length a keystroke takes a few tens of milliseconds, at a megabyte over
// half a second (bench/editor_length_bench).
inline constexpr qsizetype kMaxEditCharacters = static_cast<qsizetype>(limits::kMaxCellChars);

// Lifts the editor's own limit (32767 UTF-16 units, which cuts what is typed,
// pasted or set beyond it, and halves it for characters outside the basic
// plane such as emoji). Instead an input that would make the text longer
// than kMaxEditCharacters (a paste, a drop, a typed character) is refused as a
// whole: the text stays as it was, and once the input has been handled the
// simple message box says why. A text set by the program is never refused or
// cut, whatever its length.
void GuardEditLength(QLineEdit& editor);

// For a command that pastes into a guarded editor without a key (a menu
// item): true when the clipboard's text would make the text too long; the
// paste is then refused as a key paste is, with the message, and the caller
// must not paste. Refusing before the editor inserts saves it, for ten
// megabytes, most of a second and hundreds of megabytes.
bool RefusePasteIfTooLong(QLineEdit& editor);

// Characters (Unicode code points) of a text as the guard counts them.
qsizetype CharacterCount(const QString& text);

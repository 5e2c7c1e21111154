#pragma once

#include <QString>

class QHeaderView;
class QLineEdit;

// Whether a grid's heading and its cell editor show a text whole, measured as
// each of them draws it, so that a tooltip appears exactly where text is cut.

// The width a heading section leaves for its text; a longer text is drawn
// cut with an ellipsis.
int HeadingTextWidth(const QHeaderView& heading, int section);
bool HeadingCutsText(const QHeaderView& heading, int section, const QString& text);

// The edit box scrolls a text wider than its line instead of showing it whole.
bool EditorCutsText(const QLineEdit& editor, const QString& text);

#pragma once

#include <cstddef>

class QLineEdit;
class QWidget;

// What the controls of this layer tell a screen reader as they change; the
// interfaces a reader sees are installed by InstallAccessibility.

// Called when the status bar painted a panel with a text other than the one
// it painted before: tells a screen reader the panel's new text. The bar
// paints at most once per display frame, so neither can a run's progress
// flood the reader.
void AnnouncePanelText(QWidget* bar, std::size_t index);

// Called when a grid's cell editor moved onto another cell while it has the
// keyboard focus: the screen reader hears the new cell.
void AnnounceCellEditor(QLineEdit* editor);

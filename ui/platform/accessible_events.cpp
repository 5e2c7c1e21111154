/*
 * Turns changes in a status bar panel or a cell editor into Qt accessibility events, sent only
 * while accessibility is active.
 */
#include "ui/platform/accessible_events.h"

#include <QAccessible>
#include <QLineEdit>

void AnnouncePanelText(QWidget* bar, std::size_t index) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface* panel = barInterface != nullptr ? barInterface->child(static_cast<int>(index)) : nullptr;
    if (panel == nullptr) return;
    QAccessibleEvent event(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AnnounceCellEditor(QLineEdit* editor) {
    // Without the focus, a Focus event would tell the reader that the keyboard is where it is not.
    if (!QAccessible::isActive() || !editor->hasFocus()) return;
    QAccessibleEvent event(editor, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

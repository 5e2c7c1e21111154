/*
 * Gives a cell editor that has left its cell a new accessible identity, and drops the editor's
 * events until the move object is destroyed. The quieted editor and the earlier handler are shared
 * by the whole file, so a move begun while another is quieting does nothing.
 */
#include "ui/platform/cell_editor_move.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

QObject* quietEditor = nullptr;
QAccessible::UpdateHandler handlerBeforeQuiet = nullptr;

void UpdateExceptQuietEditor(QAccessibleEvent* event) {
    if (event->object() == quietEditor) return;
    // Passed on as if no handler were installed.
    QAccessible::installUpdateHandler(handlerBeforeQuiet);
    // Calls whichever handler is installed, so this one must be out of the way or it would call
    // itself without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(UpdateExceptQuietEditor);
}

}  // namespace

CellEditorMove::CellEditorMove(QLineEdit* editor) {
    if (!QAccessible::isActive() || quietEditor != nullptr) return;
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(editor);
    auto* known = dynamic_cast<CellEditorIdentity*>(interface);
    if (known == nullptr || known->StandsOnItsCell()) return;
    // The next query then builds a new interface, which gets an id of its own.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
    quietEditor = editor;
    handlerBeforeQuiet = QAccessible::installUpdateHandler(UpdateExceptQuietEditor);
    quieted_ = true;
}

CellEditorMove::~CellEditorMove() {
    if (!quieted_) return;
    QAccessible::installUpdateHandler(handlerBeforeQuiet);
    quietEditor = nullptr;
}

/*
 * Answers a screen reader's questions about a QLineEdit and carries out its edits on that same
 * widget. Nothing is cached: each answer is worked out from the edit box at the time of the call.
 * Reading the value, a range or the length goes through ShownText, so a masked box is described by
 * what it displays. Changes to the text are made as a selection or cursor move followed by an
 * ordinary edit, and a read-only box refuses them.
 */
#include "ui/platform/line_edit_accessible.h"

#include <QLocale>
#include <QMenu>
#include <algorithm>

#include "ui/platform/popup_menus.h"

LineEditAccessible::LineEditAccessible(QLineEdit* edit, QAccessible::Role role) : QAccessibleWidget(edit, role) {}

// The caller gets a bare void*, so each case must cast to its interface first: the bases lie at
// different addresses within the object, and plain `this` would not do for all.
void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
        case QAccessible::TextInterface: return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface: return static_cast<QAccessibleEditableTextInterface*>(this);
        default: return QAccessibleWidget::interface_cast(type);
    }
}

QString LineEditAccessible::ShownText() const {
    switch (Edit()->echoMode()) {
        case QLineEdit::Normal: return Edit()->text();
        case QLineEdit::NoEcho: return {};
        default: return Edit()->displayText();
    }
}

QString LineEditAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) return ShownText();
    QString text = QAccessibleWidget::text(type);
    if (text.isEmpty() && type == QAccessible::Description) text = Edit()->placeholderText();
    return text;
}

void LineEditAccessible::setText(QAccessible::Text type, const QString& text) {
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    if (Edit()->isReadOnly()) return;
    // The range is the whole shown text: with "0.05" in the box this is replaceText(0, 4, text).
    replaceText(0, characterCount(), text);
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (Edit()->isReadOnly()) {
        state.readOnly = true;
    } else {
        state.editable = true;
    }
    if (Edit()->echoMode() != QLineEdit::Normal) state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

int LineEditAccessible::childCount() const { return ShownPopupMenus(Edit()).size(); }

QAccessibleInterface* LineEditAccessible::child(int index) const {
    const QList<QMenu*> menus = ShownPopupMenus(Edit());
    return index >= 0 && index < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index)) : nullptr;
}

int LineEditAccessible::indexOfChild(const QAccessibleInterface* child) const {
    auto* menu = child != nullptr ? qobject_cast<QMenu*>(child->object()) : nullptr;
    return menu != nullptr ? static_cast<int>(ShownPopupMenus(Edit()).indexOf(menu)) : -1;
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Edit()->hasSelectedText()) return;
    *startOffset = Edit()->selectionStart();
    *endOffset = Edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const { return Edit()->hasSelectedText() ? 1 : 0; }

// A line edit holds a single selection, so adding one replaces whatever was selected.
void LineEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void LineEditAccessible::removeSelection(int) { Edit()->deselect(); }

void LineEditAccessible::setSelection(int, int startOffset, int endOffset) {
    Edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const { return Edit()->cursorPosition(); }

void LineEditAccessible::setCursorPosition(int position) { Edit()->setCursorPosition(position); }

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    if (startOffset > endOffset) return {};
    return ShownText().mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const { return static_cast<int>(ShownText().size()); }

QRect LineEditAccessible::characterRect(int offset) const {
    const QString shown = ShownText();
    if (offset < 0 || offset >= shown.size()) return {};
    // Measured from the cursor, whose place the edit box reports.
    const QFontMetrics metrics = Edit()->fontMetrics();
    const int cursorLeft = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    // Taking off the width of the text before the cursor gives the place where the text begins,
    // scrolled or not. With the cursor at 40 after 24 pixels of text, a character 8 pixels in
    // starts at 40 - 24 + 8 = 24.
    const int left = cursorLeft - metrics.horizontalAdvance(shown.left(Edit()->cursorPosition())) +
                     metrics.horizontalAdvance(shown.left(offset));
    const QRect local(left, (Edit()->height() - metrics.height()) / 2, metrics.horizontalAdvance(shown.at(offset)),
                      metrics.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int) { Edit()->setCursorPosition(startIndex); }

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // The text has one look throughout: one run, whatever the offset, in
    // the application's language, for readers that choose a voice by it.
    const int count = characterCount();
    // The offset just past the last character counts as inside, since the cursor can stand there:
    // 4 is valid for "0.05", 5 is not.
    const bool inText = offset >= 0 && offset <= count;
    *startOffset = 0;
    *endOffset = inText ? count : 0;
    if (!inText) return {};
    return QStringLiteral("language:%1;").arg(QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-')));
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    // An empty range has to stop here: with nothing selected, del() would remove the character to
    // the right of the cursor.
    if (Edit()->isReadOnly() || startOffset >= endOffset) return;
    Edit()->setSelection(startOffset, endOffset - startOffset);
    Edit()->del();
}

void LineEditAccessible::insertText(int offset, const QString& text) {
    if (Edit()->isReadOnly()) return;
    // Moving the cursor also drops any selection, which insert() would otherwise overwrite.
    Edit()->setCursorPosition(offset);
    Edit()->insert(text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (Edit()->isReadOnly()) return;
    // insert() overwrites the selection, so selecting the range first makes this a replacement. An
    // end before the start counts as length 0, and the text then goes in at the start offset.
    Edit()->setSelection(startOffset, std::max(0, endOffset - startOffset));
    Edit()->insert(text);
}

#pragma once

#include <QAccessibleWidget>
#include <QLineEdit>

// A single-line edit box as a screen reader reads it: its caption, its text
// (which can be read, selected and changed), and the popup menu it opened,
// while that is on the screen.
//
// Qt's own interface for line edits reports text-attribute runs of length
// zero, and a screen reader that reads a line run by run then drops its last
// character ("0.05" heard as "0.0"); here one run covers the whole text.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    LineEditAccessible(QLineEdit* edit, QAccessible::Role role = QAccessible::EditableText);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    // Its children: the popup menu it opened, while shown.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Editable text: changes go through the edit box, as typing does.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // The text as shown: a password box shows its mask, never its text.
    QString ShownText() const;
};

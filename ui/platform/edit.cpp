#include "ui/platform/edit.h"

#include <QFocusEvent>
#include <QPainter>

#include "ui/platform/edit_length_guard.h"
#include "ui/platform/text_conversion.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    GuardEditLength(*this);
}

void TEdit::SetText(const std::string& text) { setText(QStringFromText(text)); }

std::string TEdit::Text() const { return TextFromQString(text()); }

void TEdit::SetCtl3D(bool sunken) {
    flat_ = !sunken;
    setFrame(sunken);
    setTextMargins(flat_ ? 2 : 0, 0, flat_ ? 2 : 0, 0);
    update();
}

void TEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!flat_) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A box of the program or a popup menu takes the focus only for a moment.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    if (!isUndoAvailable() && !isRedoAvailable()) return;
    // Setting the same text clears the history and changes nothing else.
    const int cursor = cursorPosition();
    setText(text());
    setCursorPosition(cursor);
}

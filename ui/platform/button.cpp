/*
 * Routes a button's clicks to OnClick through the error guard, and adds Enter as a way to click.
 */
#include "ui/platform/button.h"

#include <QKeyEvent>

#include "ui/platform/event_handlers.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick && EventHandlersLive()) RunGuarded([this] { OnClick(this); });
    });
}

void TButton::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

void TButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // Emits clicked, so Enter takes the same guarded path as the mouse; a disabled button
        // ignores it.
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

#include "ui/platform/button.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/platform/application.h"
#include "ui/platform/message_boxes.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick && Application != nullptr) Application->RunHandler([this] { OnClick(this); });
    });
}

void TButton::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

void TButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::mousePressEvent(QMouseEvent* event) {
    if (Application != nullptr && ModalBoxesOpened() != Application->BoxesOpenedAtPressStart()) {
        event->accept();  // the release that ended this press went to the box
        return;
    }
    QPushButton::mousePressEvent(event);
}

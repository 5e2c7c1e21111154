#pragma once

#include <QPushButton>
#include <string>

#include "ui/platform/control.h"

// A push button. OnClick fires on a mouse click, on Enter and on Space while
// the button has the focus; Escape does nothing. It takes the focus when
// pressed. A press during which a box opened (because the control losing the
// focus showed one) ends without a click: the user presses again.
class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget* parent);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return text().toStdString(); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

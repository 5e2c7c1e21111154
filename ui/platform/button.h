#pragma once

#include <QPushButton>
#include <string>

#include "ui/platform/control.h"

// A push button. OnClick fires on a mouse click, on Enter and on Space while
// the button has the focus; Escape does nothing. It takes the focus when
// pressed; it is never a default button.
class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget* parent);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return text().toStdString(); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#pragma once

#include <QLineEdit>
#include <string>

#include "ui/platform/control.h"

// A single-line edit box. Entered with the keyboard it selects its whole text;
// Enter does nothing. With Ctl3D off it has a flat one-pixel border. Its undo
// history covers the current visit: leaving the box for another control of
// the window forgets it, so that a box typed into all day holds only its text.
class TEdit : public QLineEdit, public TControl {
public:
    explicit TEdit(QWidget* parent);

    void SetText(const std::string& text);
    std::string Text() const;

    void SetCtl3D(bool sunken);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool flat_ = false;
};

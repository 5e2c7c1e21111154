#pragma once

#include <QLineEdit>
#include <string>

#include "ui/platform/control.h"

// A single-line edit box. Entered with the keyboard it selects its whole text;
// Enter does nothing. With Ctl3D off it has a flat one-pixel border.
class TEdit : public QLineEdit, public TControl {
public:
    explicit TEdit(QWidget* parent);

    void SetText(const std::string& text);
    std::string Text() const;

    void SetCtl3D(bool sunken);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool flat_ = false;
};

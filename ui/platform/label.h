#pragma once

#include <QWidget>
#include <string>

#include "ui/platform/control.h"

// A static caption that sizes itself to its text: as wide as the text and as
// high as the font's character height.
class TLabel : public QWidget, public TControl {
public:
    explicit TLabel(QWidget* parent);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return caption_.toStdString(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AutoSize();
    int CharacterHeight() const;

    QString caption_;
};

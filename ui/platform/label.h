#pragma once

#include <QLabel>
#include <string>

#include "ui/platform/control.h"

// A static caption that sizes itself to its text: as wide as the text and as
// high as the font's character height. It draws itself; being a QLabel gives
// it the caption's accessible role and lets it name the control it captions.
class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget* parent);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return caption_.toStdString(); }

    // The control this label captions: a screen reader announces that control
    // by the label's caption.
    void SetFocusControl(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AutoSize();
    int CharacterHeight() const;

    QString caption_;
};

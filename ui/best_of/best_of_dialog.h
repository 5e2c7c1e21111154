#pragma once

#include <QDialog>

#include "ui/best_of/best_of_settings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "择优分组": whether the 分组 button searches for the best of N attempts,
// N, and how many threads deal them. Works by keyboard alone: Tab through the
// controls, Enter accepts, Escape cancels; every control carries its name for
// a screen reader. An N outside 1 .. 100000000 is refused with a message and
// the dialog stays open on the box.
class BestOfDialog : public QDialog {
public:
    BestOfDialog(QWidget* parent, const BestOfSettings& settings);

    // The settings as the controls show them (valid after Accepted).
    const BestOfSettings& Settings() const { return settings_; }

    void accept() override;

    QCheckBox& OnBox() const { return *on_; }
    QLineEdit& AttemptsBox() const { return *attempts_; }
    QSpinBox& ThreadsBox() const { return *threads_; }

private:
    void EnableControls();

    BestOfSettings settings_;
    QCheckBox* on_;
    QLineEdit* attempts_;
    QSpinBox* threads_;
};

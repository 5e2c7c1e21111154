#pragma once

#include <QGroupBox>

#include "core/treatment_plan.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The design dialog's part "处理与盲法": the groups' treatments, one a line
// (the first line is 1组's; none: the groups keep their numbers), the coding
// "盲法编码" (无, 字母 A、B…, 三位数字), and the study's name or number, its
// operator and remarks. Every control carries its name for a screen reader.
class TreatmentPlanBox : public QGroupBox {
public:
    explicit TreatmentPlanBox(QWidget* parent = nullptr);

    void ShowPlan(const core::TreatmentPlan& plan);
    core::TreatmentPlan Plan() const;
    // Why the plan cannot be kept (a sentence for the user), or empty: a
    // blank line between treatments, two treatments the same, more
    // treatments than the coding has codes.
    QString Fault() const;

    // The controls in Tab order, for the dialog's order.
    std::vector<QWidget*> TabOrder() const;

private:
    QPlainTextEdit* treatments_ = nullptr;
    QComboBox* coding_ = nullptr;
    QLineEdit* study_ = nullptr;
    QLineEdit* operator_ = nullptr;
    QLineEdit* remarks_ = nullptr;
};

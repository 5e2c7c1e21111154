#pragma once

#include <QWidget>

#include "ui/balance/kept_run.h"

class QLabel;
class QTableView;
class TextTableModel;

// The figures view's page for a run made with a design: per group the count
// of each stratum; per measure each group's figures as the weight has them
// (sum, mean, SD, minimum, maximum, the sum the test counted) and the
// largest difference between any two groups against its tolerance; the
// largest standardised mean difference of the weight and of each measure.
class DesignFiguresTab : public QWidget {
public:
    explicit DesignFiguresTab(QWidget* parent);

    // Fills the page with the run's design figures; the run has a design.
    void ShowRun(const KeptRun& run);

    QString Standardised() const;
    const TextTableModel& StrataTable() const { return *strata_; }
    const TextTableModel& MeasureTable() const { return *measures_; }

private:
    QLabel* standardised_;
    TextTableModel* strata_;
    TextTableModel* measures_;
    QTableView* strataView_;
    QTableView* measureView_;
};

#pragma once

#include <QDialog>
#include <QString>

#include "ui/balance/kept_run.h"

class DesignFiguresTab;
class FileDialogs;
class QLabel;
class QTabWidget;
class QTableView;
class StripPlotWidget;
class TextTableModel;

// "分组统计": how balanced the groups of the latest run are. Per group the
// members, sum, mean, SD (n - 1), minimum and maximum of the weights as typed
// beside the sum the balance test counted; each neighbouring pair's deviation
// the test computed, against the tolerance; the
// largest difference between any two groups; weights not read whole; and a
// strip plot of the weights per group. A window of its own beside the main
// window, which keeps its layout.
class BalanceView : public QDialog {
public:
    BalanceView(QWidget* parent, FileDialogs& fileDialogs);

    // Fills the view with the run's figures; showing it is the caller's.
    void ShowRun(const KeptRun& run);

    // Writes the plot as PNG or SVG, by the path's suffix; on failure returns
    // false with the reason in *error.
    bool SavePicture(const QString& path, QString* error) const;

    const TextTableModel& GroupTable() const { return *groups_; }
    const TextTableModel& NeighbourTable() const { return *neighbours_; }
    const TextTableModel& ReadingTable() const { return *readings_; }
    QString Summary() const;
    QString Verdict() const;
    QString ReadingNote() const;
    QString GroupNote() const;
    // After a search: the chosen attempt's score and where it stands among all; empty otherwise.
    QString SearchNote() const;
    StripPlotWidget& Plot() const { return *plot_; }
    QTabWidget& Tabs() const { return *tabs_; }
    // The page of a run made with a design; not among the tabs otherwise.
    DesignFiguresTab& DesignPage() const { return *designPage_; }

private:
    void AskAndSavePicture();

    FileDialogs& fileDialogs_;
    QLabel* summary_;
    QLabel* verdict_;
    QLabel* searchNote_;
    StripPlotWidget* plot_;
    QTabWidget* tabs_;
    TextTableModel* groups_;
    TextTableModel* neighbours_;
    TextTableModel* readings_;
    QTableView* groupView_;
    QTableView* neighbourView_;
    QTableView* readingView_;
    QLabel* readingNote_;
    QLabel* groupNote_;
    DesignFiguresTab* designPage_;
    std::int32_t runNumber_ = 0;
};

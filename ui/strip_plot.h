#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

class QPainter;

// One column of the picture: the weights of one group's members as they were
// counted, with their mean and standard deviation. A mean or deviation that is
// not a finite number is left unmarked; so are values that are not finite.
struct StripPlotColumn {
    QString label;
    std::vector<double> values;
    double mean = 0.0;
    double sd = 0.0;
};

struct StripPlotData {
    std::vector<StripPlotColumn> columns;
    QString valueAxisTitle;     // beside the vertical axis
    QString categoryAxisTitle;  // under the column labels
};

// Columns are never narrower than this; more groups than fit scroll sideways
// (on screen) or make a wider picture (in a file).
inline constexpr int kStripPlotMinColumnWidth = 16;

// Draws the picture into a `size` area at the painter's origin. The vertical
// axis stays at the left edge; the columns start `scrollX` pixels in.
void PaintStripPlot(QPainter& painter, const StripPlotData& data, const QFont& font, QSize size, int scrollX);

// The width at which every column has its least width, axis included.
int StripPlotNaturalWidth(const StripPlotData& data, const QFont& font);

// A strip plot of the weights per group: one column of dots per group, the
// mean as a bar across the column and mean ± 1 SD as a whisker. Scrolls
// sideways when the groups do not fit; the vertical axis stays in view.
class StripPlotWidget : public QAbstractScrollArea {
public:
    explicit StripPlotWidget(QWidget* parent = nullptr);

    void SetData(StripPlotData plot);
    const StripPlotData& Data() const { return data_; }

    // The whole picture, every column in it, at least as wide as the view and
    // as high as it. False when the file cannot be written.
    QSize ExportSize() const;
    // Replace the file only once the picture is complete; *error (when
    // given) says why not.
    bool SavePng(const QString& path, QString* error = nullptr) const;
    bool SaveSvg(const QString& path, QString* error = nullptr) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();

    StripPlotData data_;
};

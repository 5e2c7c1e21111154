#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

class QImage;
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
    QString title;              // above the picture when set (saved pictures)
    QString valueAxisTitle;     // beside the vertical axis
    QString categoryAxisTitle;  // under the column labels
};

// Columns are never narrower than this; more groups than fit scroll sideways
// (on screen) or make a wider picture (in a file).
inline constexpr int kStripPlotMinColumnWidth = 16;

// A saved picture is drawn as a figure 16 cm wide at 300 dpi: 1890 × 945
// pixels, the screen's layout scaled by 2.5; more columns than fit make it
// wider at the same scale, up to kStripPlotPictureMaxWidth pixels, beyond
// which the scale shrinks (never below 1).
inline constexpr int kStripPlotPictureDpi = 300;
inline constexpr int kStripPlotPictureWidth = 1890;  // 16 cm at 300 dpi
inline constexpr int kStripPlotPictureHeight = 945;  // 8 cm
inline constexpr int kStripPlotPictureMaxWidth = 16000;

// The picture's layout size (what is drawn) and its size in pixels.
struct StripPlotPictureSize {
    QSize layout;
    QSize pixels;
    double scale = 1.0;
};
StripPlotPictureSize StripPlotPictureSizeFor(const StripPlotData& data, const QFont& font);

// The font a saved picture draws with: `font` at the pixel size it has on the
// screen, so that the picture's resolution does not size it again.
QFont StripPlotPictureFont(const QFont& font);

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
    // The title drawn above saved pictures (not on screen, where the window has one).
    void SetPictureTitle(const QString& title) { pictureTitle_ = title; }
    const QString& PictureTitle() const { return pictureTitle_; }

    // The saved picture in pixels: every column in it, at print resolution.
    // False when the file cannot be written.
    QSize ExportSize() const;
    // The picture as the PNG file holds it, 300 dpi in its metadata.
    QImage PictureImage() const;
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

    // The data with the picture's title, as saved pictures draw it.
    StripPlotData PictureData() const;

    StripPlotData data_;
    QString pictureTitle_;
};

/*
 * Draws each group's values as a column of dots with its mean and a bar of one SD either way, on
 * screen and as PNG or SVG. All three go through PaintStripPlot, which works out a Layout from the
 * data, font and size and then paints each part from it. The widget holds the data and the scroll
 * position; pictures use a copy of the data with the picture's title and are painted unscrolled.
 * The scroll range depends on the data and the viewport's width, so it is worked out again when
 * either changes.
 */
#include "ui/balance/strip_plot.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/platform/safe_file_device.h"

namespace {

const QColor kDotColour(40, 90, 170, 150);  // translucent: stacked dots read darker
const QColor kMeanColour(200, 40, 30);
const QColor kSpreadColour(20, 130, 60);
const QColor kGridColour(225, 225, 225);

constexpr int kRightMargin = 10;
constexpr double kDotRadius = 2.6;

// The value range shown, a little wider than the values so that no dot sits
// on the frame, and its tick marks at multiples of 1, 2 or 5 times a power of ten.
struct ValueScale {
    double low = 0.0;
    double high = 1.0;
    double step = 0.2;
    double firstTick = 0.0;
    int ticks = 6;
};

// Finds the range from the finite values and the ends of the SD bars, then chooses the ticks.
// Values from 18 to 22 in a plot 200 high with lines of 16 are used as the example in the steps
// below.
ValueScale ScaleFor(const StripPlotData& data, int plotHeight, int lineHeight) {
    double low = std::numeric_limits<double>::infinity();
    // Starting from infinity and minus infinity, the first finite value sets both ends. If there
    // is none, low stays above high, which the check after the loop detects.
    double high = -low;
    auto take = [&](double v) {
        if (!std::isfinite(v)) return;
        low = std::min(low, v);
        high = std::max(high, v);
    };
    for (const StripPlotColumn& column : data.columns) {
        for (double v : column.values) take(v);
        // The bar's ends can lie beyond the smallest and largest value, so they widen the range
        // too.
        if (std::isfinite(column.mean) && std::isfinite(column.sd)) {
            take(column.mean - column.sd);
            take(column.mean + column.sd);
        }
    }
    if (!(low <= high)) {
        low = 0.0;
        high = 1.0;
    }
    // Equal values would leave a range of zero, which Layout::Y divides by and the step takes a
    // logarithm of. If all values are 100, the pad is 5 and the range becomes 95 to 105.
    if (high - low < 1e-9 * std::max(1.0, std::fabs(high))) {
        const double pad = std::max(1.0, std::fabs(high) * 0.05);
        low -= pad;
        high += pad;
    }
    // In the example the margin is 0.24, giving 17.76 to 22.24.
    const double margin = (high - low) * 0.06;
    ValueScale scale;
    scale.low = low - margin;
    scale.high = high + margin;
    // Near the limits of a double the margin can overflow; the range without it is then kept.
    if (!std::isfinite(scale.low) || !std::isfinite(scale.high)) {
        scale.low = low;
        scale.high = high;
    }
    // Allows about two and a half line heights for each tick, within 2 to 10. In the example 200 /
    // 40 asks for 5.
    const int wantedTicks = std::clamp(plotHeight / std::max(1, 2 * lineHeight + lineHeight / 2), 2, 10);
    // In the example rough is 4.48 / 5 = 0.896 and the magnitude 0.1. The steps 0.1, 0.2 and 0.5
    // are below 0.6 × 0.896 = 0.5376, so the step becomes 1.
    const double rough = (scale.high - scale.low) / wantedTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        scale.step = factor * magnitude;
        if (scale.step >= rough * 0.6) break;  // a few more ticks rather than fewer
    }
    // The first multiple of the step inside the range: 18 in the example, followed by four more
    // ticks up to 22.
    scale.firstTick = std::ceil(scale.low / scale.step) * scale.step;
    const double count = std::floor((scale.high - scale.firstTick) / scale.step) + 1;
    // A count that is not finite must not be cast to int, so it gives no ticks; the clamp bounds
    // the loops that draw them.
    scale.ticks = std::isfinite(count) ? static_cast<int>(std::clamp(count, 0.0, 50.0)) : 0;
    return scale;
}

// Multiplying from the first tick, rather than adding the step over and over, keeps rounding
// errors from piling up.
double Tick(const ValueScale& scale, int k) { return scale.firstTick + k * scale.step; }

QString TickText(double value, double step) {
    // Just enough decimals to tell neighbouring ticks apart: none for a step of 5, one for 0.5,
    // two for 0.05, at most six.
    const int decimals = step >= 1.0 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
    return QString::number(value, 'f', decimals);
}

// Where everything goes in a picture of a given size.
struct Layout {
    QFont font;
    int lineHeight = 13;
    int titleHeight = 0;  // the title's line, 0 without one
    int top = 0;          // top of the plotting area
    int bottom = 0;       // bottom of the plotting area
    int axisLeft = 0;     // x of the vertical axis line
    int plotRight = 0;    // right end of the plotting area
    double columnWidth = kStripPlotMinColumnWidth;
    ValueScale scale;

    // Pixel rows count downwards, so low lands on bottom and high on top. With a scale of 0 to 10
    // between top 50 and bottom 250, the value 2.5 lands at 200. The scale must have high above
    // low, which ScaleFor sees to.
    double Y(double value) const { return bottom - (value - scale.low) / (scale.high - scale.low) * (bottom - top); }
};

// Measures the tick labels as they will be painted, so it needs the finished scale.
int AxisWidth(const StripPlotData& data, const QFontMetrics& metrics, const ValueScale& scale) {
    int widest = 0;
    for (int k = 0; k < scale.ticks; ++k) {
        widest = std::max(widest, metrics.horizontalAdvance(TickText(Tick(scale, k), scale.step)));
    }
    // Tick labels, the tick marks, and the axis title turned on its side.
    return widest + 8 + (data.valueAxisTitle.isEmpty() ? 4 : metrics.height() + 8);
}

QFont TitleFont(const QFont& font) {
    QFont title = font;
    title.setBold(true);
    // A font set in points reports a pixel size of -1, so the size is enlarged in the unit the
    // font uses. Twelve pixels become fifteen.
    if (title.pixelSize() > 0)
        title.setPixelSize(title.pixelSize() * 5 / 4);
    else
        title.setPointSizeF(title.pointSizeF() * 1.25);
    return title;
}

// The title's line above the legend, or nothing.
int TitleHeight(const StripPlotData& data, const QFont& font) {
    return data.title.isEmpty() ? 0 : QFontMetrics(TitleFont(font)).height() + 4;
}

// The order matters: the title's height fixes the top, top and bottom give the height that decides
// the ticks, the tick labels decide where the axis stands, and what is left of the width is shared
// among the columns.
Layout LayoutFor(const StripPlotData& data, const QFont& font, QSize size) {
    Layout layout;
    layout.font = font;
    const QFontMetrics metrics(font);
    layout.lineHeight = metrics.height();
    layout.titleHeight = TitleHeight(data, font);
    layout.top = layout.titleHeight + layout.lineHeight * 2;    // title and legend line above the plot
    layout.bottom = size.height() - layout.lineHeight * 2 - 8;  // column labels and axis title below
    // Keeps the plotting area at least 10 pixels high, so a very low window cannot turn it upside
    // down.
    layout.bottom = std::max(layout.bottom, layout.top + 10);
    layout.scale = ScaleFor(data, layout.bottom - layout.top, layout.lineHeight);
    layout.axisLeft = AxisWidth(data, metrics, layout.scale);
    layout.plotRight = std::max(layout.axisLeft + 1, size.width() - kRightMargin);
    const auto count = static_cast<double>(std::max<std::size_t>(1, data.columns.size()));
    // Columns share the width evenly until that would make them narrower than the minimum. From
    // then on they run past the right end, and the widget scrolls.
    layout.columnWidth = std::max<double>(kStripPlotMinColumnWidth, (layout.plotRight - layout.axisLeft) / count);
    return layout;
}

// Spreads the dots of a column sideways so equal weights stay apart; the same
// member always lands at the same place.
double Jitter(std::size_t member, double spread) {
    // Steps of the golden ratio, taken modulo 1, spread successive members well without random
    // numbers. With a spread of 24, members 0, 1 and 2 land at about -12, 2.8 and -6.3 from the
    // centre.
    const double golden = 0.6180339887498949;
    const double fraction = std::fmod(static_cast<double>(member) * golden, 1.0);
    return (fraction - 0.5) * spread;
}

void PaintLegend(QPainter& painter, const Layout& layout, const StripPlotData& data) {
    const QFontMetrics metrics(layout.font);
    const int baseline = layout.titleHeight + layout.lineHeight + metrics.ascent() / 2 - 2;
    const int middle = baseline - metrics.ascent() / 2 + 2;
    int x = layout.axisLeft + 4;
    // Writes at x and moves x past the text and a gap, so the legend's entries line up in the
    // order they are painted. Each symbol below moves x past itself before its label.
    auto label = [&](const QString& text) {
        painter.setPen(Qt::black);
        painter.drawText(x, baseline, text);
        x += metrics.horizontalAdvance(text) + 16;
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDotColour);
    painter.drawEllipse(QPointF(x + 4, middle), kDotRadius + 0.5, kDotRadius + 0.5);
    x += 12;
    label(data.valueAxisTitle.isEmpty() ? QStringLiteral("数值") : data.valueAxisTitle);
    painter.setPen(QPen(kMeanColour, 2));
    painter.drawLine(x, middle, x + 14, middle);
    x += 18;
    label(QStringLiteral("均值"));
    painter.setPen(QPen(kSpreadColour, 1.5));
    painter.drawLine(x + 5, middle - 5, x + 5, middle + 5);
    painter.drawLine(x + 2, middle - 5, x + 8, middle - 5);
    painter.drawLine(x + 2, middle + 5, x + 8, middle + 5);
    x += 14;
    label(QStringLiteral("均值±1标准差"));
}

void PaintTitle(QPainter& painter, const Layout& layout, const StripPlotData& data, QSize size) {
    if (data.title.isEmpty()) return;
    const QFont font = TitleFont(layout.font);
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    // A title too long for the picture ends in an ellipsis; the shortened text is what gets
    // centred.
    const QString text = metrics.elidedText(data.title, Qt::ElideRight, std::max(1, size.width() - 8));
    painter.drawText(QPointF((size.width() - metrics.horizontalAdvance(text)) / 2.0, 2.0 + metrics.ascent()), text);
    painter.restore();
}

void PaintValueAxis(QPainter& painter, const Layout& layout, const StripPlotData& data, QSize size) {
    const QFontMetrics metrics(layout.font);
    const ValueScale& s = layout.scale;
    for (int k = 0; k < s.ticks; ++k) {
        const double v = Tick(s, k);
        const double y = layout.Y(v);
        painter.setPen(kGridColour);
        painter.drawLine(QPointF(layout.axisLeft, y), QPointF(layout.plotRight, y));
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(layout.axisLeft - 4, y), QPointF(layout.axisLeft, y));
        const QString text = TickText(v, s.step);
        painter.drawText(QPointF(layout.axisLeft - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0 - 1),
                         text);
    }
    painter.drawLine(layout.axisLeft, layout.top, layout.axisLeft, layout.bottom);
    painter.drawLine(layout.axisLeft, layout.bottom, layout.plotRight, layout.bottom);
    if (!data.valueAxisTitle.isEmpty()) {
        painter.save();
        // Turned by -90 degrees the text runs upwards from its origin, so the origin sits half the
        // text's length below the middle of the axis.
        painter.translate(metrics.ascent() + 2,
                          (layout.top + layout.bottom) / 2.0 + metrics.horizontalAdvance(data.valueAxisTitle) / 2.0);
        painter.rotate(-90);
        painter.drawText(0, 0, data.valueAxisTitle);
        painter.restore();
    }
    if (!data.categoryAxisTitle.isEmpty()) {
        const int width = metrics.horizontalAdvance(data.categoryAxisTitle);
        painter.drawText(
            QPointF((layout.axisLeft + layout.plotRight - width) / 2.0, size.height() - 4.0 - metrics.descent()),
            data.categoryAxisTitle);
    }
}

// How many columns one label stands for, so labels never overlap: 1, 2, 5, 10, 20, ...
std::size_t LabelEvery(const StripPlotData& data, const Layout& layout) {
    const QFontMetrics metrics(layout.font);
    int widest = 0;
    // The last labels are the longest ones.
    const std::size_t n = data.columns.size();
    for (std::size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(data.columns[i].label));
    }
    // If the widest label takes 40 and the columns are 12 wide, 46 is needed; 12 and 24 fall short
    // and 60 is enough, so each fifth column is labelled.
    const double needed = widest + 6;
    std::size_t every = 1;
    for (std::size_t magnitude = 1;; magnitude *= 10) {
        for (std::size_t factor : {1, 2, 5}) {
            every = factor * magnitude;
            // Reaching the number of columns also ends the search, as at most one multiple is then
            // left to label.
            if (every * layout.columnWidth >= needed || every >= n) return every;
        }
    }
}

void PaintColumns(QPainter& painter, const Layout& layout, const StripPlotData& data, int scrollX) {
    const QFontMetrics metrics(layout.font);
    const std::size_t labelEvery = LabelEvery(data, layout);
    // Scrolling moves the columns left under an axis that stays put. At scrollX 100 with columns
    // 40 wide, drawing starts at index 2, whose left edge lies 20 before the axis.
    const double origin = layout.axisLeft - scrollX;
    const double w = layout.columnWidth;
    // Only the columns in view are drawn.
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((layout.axisLeft - origin) / w)));
    // Dots use at most half the column, so neighbouring groups stay apart, and at most 24 in wide
    // columns, so a group still reads as one strip.
    const double spread = std::min(w * 0.5, 24.0);
    const double barHalf = std::min(w * 0.35, 16.0);

    painter.save();
    // Keeps partly scrolled columns off the axis and its tick labels, while leaving room below for
    // the column labels.
    painter.setClipRect(QRectF(layout.axisLeft + 0.5, 0, layout.plotRight - layout.axisLeft + kRightMargin,
                               layout.bottom + 3.0 * layout.lineHeight));
    for (std::size_t i = first; i < data.columns.size(); ++i) {
        const double left = origin + static_cast<double>(i) * w;
        if (left > layout.plotRight) break;
        const double centre = left + w / 2;
        const StripPlotColumn& column = data.columns[i];

        painter.setPen(Qt::NoPen);
        painter.setBrush(kDotColour);
        for (std::size_t m = 0; m < column.values.size(); ++m) {
            const double v = column.values[m];
            // A skipped value still uses up its index, so the other dots keep their places.
            if (!std::isfinite(v)) continue;
            painter.drawEllipse(QPointF(centre + Jitter(m, spread), layout.Y(v)), kDotRadius, kDotRadius);
        }
        // The SD bar needs both figures; a finite mean alone still gets its line below. Both are
        // painted after the dots so that these do not hide them.
        if (std::isfinite(column.mean) && std::isfinite(column.sd)) {
            const double yHigh = layout.Y(column.mean + column.sd);
            const double yLow = layout.Y(column.mean - column.sd);
            painter.setPen(QPen(kSpreadColour, 1.5));
            painter.drawLine(QPointF(centre, yHigh), QPointF(centre, yLow));
            painter.drawLine(QPointF(centre - barHalf / 2, yHigh), QPointF(centre + barHalf / 2, yHigh));
            painter.drawLine(QPointF(centre - barHalf / 2, yLow), QPointF(centre + barHalf / 2, yLow));
        }
        if (std::isfinite(column.mean)) {
            const double y = layout.Y(column.mean);
            painter.setPen(QPen(kMeanColour, 2));
            painter.drawLine(QPointF(centre - barHalf, y), QPointF(centre + barHalf, y));
        }
        // Multiples of the step, and group 1 where it stands well apart from the next label.
        if ((i + 1) % labelEvery == 0 || (i == 0 && labelEvery >= 5)) {
            // With a label on each fifth column, columns 1, 5, 10 and 15 get one; with each
            // second, 2, 4 and 6 do and the first does not.
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(centre, layout.bottom), QPointF(centre, layout.bottom + 3));
            const int width = metrics.horizontalAdvance(column.label);
            painter.drawText(QPointF(centre - width / 2.0, layout.bottom + 4 + metrics.ascent()), column.label);
        }
    }
    painter.restore();
}

}  // namespace

// Paints in layout units from the painter's origin, so a caller wanting a larger picture sets its
// scale beforehand. The background and grid come first and the dots lie over them; the caller's
// painter settings are restored at the end.
void PaintStripPlot(QPainter& painter, const StripPlotData& data, const QFont& font, QSize size, int scrollX) {
    const Layout layout = LayoutFor(data, font, size);
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    PaintValueAxis(painter, layout, data, size);
    PaintColumns(painter, layout, data, scrollX);
    PaintLegend(painter, layout, data);
    PaintTitle(painter, layout, data, size);
    painter.restore();
}

QFont StripPlotPictureFont(const QFont& font) {
    QFont picture = font;
    // A size in points would grow with the resolution of the image or SVG, and the text would no
    // longer fit the layout measured for it. A size in pixels stays the same on each.
    picture.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    return picture;
}

StripPlotPictureSize StripPlotPictureSizeFor(const StripPlotData& data, const QFont& font) {
    constexpr double kPrintScale = 2.5;  // 756 × 378 laid out, 1890 × 945 drawn
    StripPlotPictureSize size;
    const int natural = StripPlotNaturalWidth(data, StripPlotPictureFont(font));
    size.layout = QSize(std::max(756, natural), 378);
    // A layout 756 wide is drawn at up to 2.5 times its size. Wider ones get a smaller scale to
    // stay within the maximum width, but not below 1, so a layout wider than the maximum keeps its
    // own width.
    size.scale =
        std::max(1.0, std::min(kPrintScale, static_cast<double>(kStripPlotPictureMaxWidth) / size.layout.width()));
    size.pixels = QSize(static_cast<int>(std::ceil(size.layout.width() * size.scale)),
                        static_cast<int>(std::ceil(size.layout.height() * size.scale)));
    return size;
}

int StripPlotNaturalWidth(const StripPlotData& data, const QFont& font) {
    // Only axisLeft is taken from this layout, so the width of 0 does no harm; the height of 300
    // merely decides the ticks whose labels are measured.
    const Layout layout = LayoutFor(data, font, QSize(0, 300));
    const auto count = static_cast<int>(std::max<std::size_t>(1, data.columns.size()));
    return layout.axisLeft + count * kStripPlotMinColumnWidth + kRightMargin;
}

StripPlotWidget::StripPlotWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    // PaintStripPlot fills the whole viewport with white itself, so filling it beforehand would be
    // wasted.
    viewport()->setAutoFillBackground(false);
}

void StripPlotWidget::SetData(StripPlotData plot) {
    data_ = std::move(plot);
    horizontalScrollBar()->setValue(0);
    UpdateScrollRange();
    viewport()->update();
}

void StripPlotWidget::UpdateScrollRange() {
    // If the columns need 900 and the viewport has 640, the bar runs from 0 to 260. When they fit,
    // the range is empty and the bar stays hidden.
    const int overflow = StripPlotNaturalWidth(data_, font()) - viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, overflow));
    // A page step leaves 60 pixels of the previous view in sight.
    bar->setPageStep(std::max(1, viewport()->width() - 60));
    bar->setSingleStep(kStripPlotMinColumnWidth);
}

StripPlotData StripPlotWidget::PictureData() const {
    StripPlotData picture = data_;
    picture.title = pictureTitle_;
    return picture;
}

QSize StripPlotWidget::ExportSize() const { return StripPlotPictureSizeFor(PictureData(), font()).pixels; }

QImage StripPlotWidget::PictureImage() const {
    const StripPlotData picture = PictureData();
    const StripPlotPictureSize size = StripPlotPictureSizeFor(picture, font());
    QImage image(size.pixels, QImage::Format_RGB32);
    if (image.isNull()) return image;  // no memory for it
    constexpr double kInchesPerMetre = 100.0 / 2.54;
    // Records the print size without changing the pixels; 300 dots per inch, for example, would be
    // 11811 per metre.
    image.setDotsPerMeterX(static_cast<int>(std::lround(kStripPlotPictureDpi * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(kStripPlotPictureDpi * kInchesPerMetre)));
    // A new QImage holds undefined pixels, and the scaled layout can end a fraction short of the
    // size rounded up, so the whole image is filled first.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(size.scale, size.scale);
    PaintStripPlot(painter, picture, StripPlotPictureFont(font()), size.layout, 0);
    return image;
}

bool StripPlotWidget::SavePng(const QString& path, QString* error) const {
    const QImage image = PictureImage();
    if (image.isNull()) {
        if (error != nullptr) *error = QStringLiteral("内存不足，无法生成图片。");  // not enough memory for the picture
        return false;
    }
    return SaveThroughSafeFile(
        path, [&image](QIODevice& file) { return image.save(&file, "PNG"); }, error);
}

bool StripPlotWidget::SaveSvg(const QString& path, QString* error) const {
    const StripPlotData picture = PictureData();
    const StripPlotPictureSize size = StripPlotPictureSizeFor(picture, font());
    return SaveThroughSafeFile(
        path,
        [&](QIODevice& file) {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setSize(size.pixels);  // with the resolution: 16 cm wide
            svg.setResolution(kStripPlotPictureDpi);
            // The view box maps layout units onto the full size, so the painter is not scaled here
            // as it is for the PNG.
            svg.setViewBox(QRect(QPoint(0, 0), size.layout));
            svg.setTitle(picture.title.isEmpty() ? QStringLiteral("分组体重分布图") : picture.title);
            QPainter painter;
            if (!painter.begin(&svg)) return false;
            PaintStripPlot(painter, picture, StripPlotPictureFont(font()), size.layout, 0);
            // Ending the painter finishes the SVG while the generator and the file still exist,
            // and its result reports whether that worked.
            return painter.end();
        },
        error);
}

QSize StripPlotWidget::sizeHint() const { return {640, 260}; }

QSize StripPlotWidget::minimumSizeHint() const { return {240, 160}; }

void StripPlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    PaintStripPlot(painter, data_, font(), viewport()->size(), horizontalScrollBar()->value());
}

void StripPlotWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's width has changed, and with it how far the columns overflow.
    UpdateScrollRange();
}

// Repaints everything instead of shifting pixels, since the axis, legend and title must stay in
// place while the columns move.
void StripPlotWidget::scrollContentsBy(int, int) { viewport()->update(); }

/*
 * Lays labels out on sheets and paints the pages to a PDF or a print preview. The constructor
 * picks a face from the labels' characters, measures the texts in it and keeps the finished plan;
 * after that nothing is laid out again. Both outputs go through the same Paint, which turns the
 * plan's millimetres and points into dots of the device at hand. Measuring and painting share one
 * font, as line positions would not fit the text otherwise.
 */
#include "ui/labels/label_sheets_print.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "ui/platform/pdf_text_faces.h"
#include "ui/platform/safe_file_device.h"
#include "ui/platform/text_conversion.h"
#include "ui/print_preview/print_preview.h"

namespace {

constexpr qreal kMillimetresPerInch = 25.4;
constexpr qreal kPointsPerInch = 72;
// Text is measured in a face this many pixels a point, so that hinting
// plays no part: the layout holds on every device.
constexpr qreal kMeasurePixelsPerPoint = 16;

QFont BaseFont() {
    QFont font;
    // The first installed family wins; with none of them the application's default font stays.
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP"}) {
        if (QFontDatabase::families().contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    return font;
}

QFont Sized(QFont font, qreal pixels, bool bold) {
    // setPixelSize needs a value above zero, so a tiny size is raised to 1.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

// Widths in millimetres of the face the sheets are painted in.
class FaceMeasure : public labels::TextMeasure {
public:
    explicit FaceMeasure(const QFont& font) : font_(font) {}
    double Width(std::string_view text, double points, bool bold) const override {
        const QFont font = Sized(font_, points * kMeasurePixelsPerPoint, bold);
        const qreal pixels =
            QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
        return ToMillimetres(pixels, points);
    }
    double LineHeight(double points) const override {
        // Measured in bold whatever the line's weight, since the caller passes none.
        const QFont font = Sized(font_, points * kMeasurePixelsPerPoint, true);
        return ToMillimetres(QFontMetricsF(font).lineSpacing(), points);
    }

private:
    // The measuring face's pixels at `points` back to millimetres.
    static double ToMillimetres(qreal pixels, double points) {
        // Must round as Sized does, so that the width is divided by the size really measured:
        // 10.03 points ask for 160.48 pixels and get 160. At 9 points the face has 144 pixels; a
        // text 288 pixels wide is then 2 × 9 = 18 points, or 6.35 mm.
        const qreal pixelSize = std::max(1, qRound(points * kMeasurePixelsPerPoint));
        return pixels / pixelSize * points / kPointsPerInch * kMillimetresPerInch;
    }
    QFont font_;
};

QString AllTexts(const std::vector<labels::LabelContent>& contents) {
    // The digits are in the set even when no label has one.
    QString texts = QStringLiteral("0123456789");
    for (const labels::LabelContent& label : contents) {
        for (const labels::LabelLine& line : label.lines) texts += QStringFromText(line.text);
    }
    return texts;
}

QPageLayout SheetPageLayout(const labels::SheetLayout& layout) {
    return QPageLayout(QPageSize(QSizeF(layout.pageWidth, layout.pageHeight), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

struct LabelSheets::Faces {
    // Members are built in the order declared below: faces needs base, and font needs faces.
    // Reordering them would read a member before it exists.
    explicit Faces(const QString& texts) : base(BaseFont()), faces(base, texts, true), font(faces.Apply(base)) {}
    QFont base;
    PdfTextFaces faces;
    QFont font;
};

LabelSheets::LabelSheets(const std::vector<labels::LabelContent>& contents, const labels::SheetLayout& layout)
    : layout_(layout), faces_(new Faces(AllTexts(contents))) {
    const FaceMeasure measure(faces_->font);
    // Planned in the very font Paint uses later, so faces_ must be filled before this point. A
    // plan that cannot be made carries its reason in plan_.fault.
    plan_ = labels::PlanSheets(contents, layout, labels::LabelStyle{}, measure);
}

// Faces is complete only in this file, so the delete has to stand here and not in the header.
LabelSheets::~LabelSheets() { delete faces_; }

QString LabelSheets::Fault() const { return QStringFromText(plan_.fault); }

int LabelSheets::PageCount() const { return static_cast<int>(plan_.pages.size()); }

// Scales are taken from the device: at 600 dots an inch a millimetre is about 23.6 dots and a 9
// point font is 75 pixels high. Positions use the horizontal resolution on both axes, font sizes
// the vertical one.
void LabelSheets::Paint(QPagedPaintDevice& device) const {
    // The page's top left is the paper's (a printer prints full page).
    const qreal dotsPerMillimetre = device.logicalDpiX() / kMillimetresPerInch;
    const qreal pixelsPerPoint = device.logicalDpiY() / kPointsPerInch;
    QPainter painter(&device);
    for (std::size_t index = 0; index < plan_.pages.size(); ++index) {
        // A device starts on its first page, so a new one is asked for only between pages;
        // otherwise a blank sheet would lead.
        if (index > 0) device.newPage();
        for (const labels::LabelPlan& label : plan_.pages[index]) {
            if (label.qr) {
                const labels::QrMatrix& qr = *label.qr;
                // The code's area includes the quiet zone on both sides, so the width is shared by
                // the modules plus twice that zone, and the dark and light modules start one zone
                // in from the corner.
                const qreal module = label.qrArea.width / (qr.size + 2 * labels::kQrQuietModules) * dotsPerMillimetre;
                const QPointF origin((label.qrArea.x) * dotsPerMillimetre + labels::kQrQuietModules * module,
                                     (label.qrArea.y) * dotsPerMillimetre + labels::kQrQuietModules * module);
                // As a picture of one pixel a module, drawn unsmoothed: as
                // rectangles, a renderer's smoothing leaves light seams
                // between neighbours, which a scanner reads as modules.
                QImage modules(qr.size, qr.size, QImage::Format_Grayscale8);
                for (int y = 0; y < qr.size; ++y) {
                    // Rows are reached through scanLine because QImage may pad them beyond the
                    // width.
                    uchar* line = modules.scanLine(y);
                    for (int x = 0; x < qr.size; ++x) line[x] = qr.Dark(x, y) ? 0 : 255;
                }
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(QRectF(origin, QSizeF(qr.size * module, qr.size * module)), modules);
            }
            painter.setPen(Qt::black);
            for (const labels::PlacedLine& line : label.lines) {
                const QFont font = Sized(faces_->font, line.points * pixelsPerPoint, line.bold);
                painter.setFont(font);
                const QFontMetricsF metrics(font, &device);
                // drawText places the baseline, while the plan gives the line's top; the ascent,
                // taken for this device, bridges the two.
                painter.drawText(QPointF(line.x * dotsPerMillimetre, line.y * dotsPerMillimetre + metrics.ascent()),
                                 QStringFromText(line.text));
            }
        }
    }
}

bool LabelSheets::WritePdf(const QString& path, QString* error) const {
    // Refused before any file is opened, so a file already at the path is untouched.
    if (!plan_.fault.empty()) {
        if (error != nullptr) *error = Fault();
        return false;
    }
    // Into a new file first: a full disk or a crash mid-way leaves the old PDF whole.
    return SaveThroughSafeFile(
        path,
        [this](QIODevice& file) {
            QPdfWriter writer(&file);
            writer.setPageLayout(SheetPageLayout(layout_));
            // Set before Paint, which reads the resolution for its scales.
            writer.setResolution(600);
            writer.setTitle(QStringLiteral("标签"));
            writer.setCreator(QStringLiteral("随机分组"));
            Paint(writer);
            return true;  // a failed write is seen by the device
        },
        error);
}

void LabelSheets::PrintWithPreview(QWidget* parent) const {
    PrintPreviewRequest request;
    request.fullPage = true;
    request.pageLayout = SheetPageLayout(layout_);
    request.documentName = QStringLiteral("标签");
    request.objectName = QStringLiteral("dialog.labels-preview");
    request.title = QStringLiteral("打印标签");
    request.accessibleName = request.title;
    // The callback paints through this object, which must live as long as the preview may call it.
    request.paint = [this](QPagedPaintDevice& target) { Paint(target); };
    ShowPrintPreview(request, parent);
}

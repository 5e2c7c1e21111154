#include "ui/run_record_print.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <cmath>
#include <limits>

#include "run_record/record_tables.h"
#include "run_record/record_text.h"
#include "ui/platform/pdf_text_faces.h"
#include "ui/print_preview_toolbar.h"
#include "ui/safe_file_device.h"
#include "ui/strip_plot.h"

namespace {

using run_record::CellKind;
using run_record::RecordCell;
using run_record::RecordTable;

// How many partly read weights the record names before the roster; all of
// them follow in the appendix.
constexpr std::size_t kPartlyReadShown = 5;

// Marks the blocks that head a table or a part of the record.
constexpr int kHeadingProperty = QTextFormat::UserProperty + 1;

// A heading this close to the foot of a page starts the next page instead,
// so that it stays with the first rows of what it heads (in points).
constexpr qreal kRoomBelowHeading = 48;

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Texts with their control bytes and stray bytes made visible.
QString Shown(const RecordCell& cell) { return FromUtf8(run_record::PrintableText(cell.text)); }

QFont RecordFont() {
    QFont font;
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP"}) {
        if (QFontDatabase::families().contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setPointSizeF(9.0);
    return font;
}

// The dots per inch in which a text layout takes its frame and table measures
// (it scales them to the device it lays out for).
qreal ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
}

QPageLayout RecordPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QString PageFooter(int page, int pages) {
    return QStringLiteral("%1　第%2页，共%3页").arg(QString::fromUtf8(run_record::kRecordTitle)).arg(page).arg(pages);
}

// The strip plot as the figures window draws it: dots at the weights as typed
// (a text that is not a number has none), their mean and ± 1 SD.
StripPlotData PlotData(const run_record::RunRecord& record) {
    StripPlotData data;
    data.valueAxisTitle = QStringLiteral("体重（按输入）");  // weight (as typed)
    data.categoryAxisTitle = QStringLiteral("组别");          // group
    for (const balance::GroupFigures& g : record.figures.groups) {
        StripPlotColumn column;
        column.label = QString::number(g.group);
        column.values = g.typedValues;
        column.mean = g.typed.mean.value_or(std::numeric_limits<double>::quiet_NaN());
        column.sd = g.typed.standardDeviation.value_or(std::numeric_limits<double>::quiet_NaN());
        data.columns.push_back(std::move(column));
    }
    return data;
}

// The plot as a picture three times the size it has on screen: sharp at print
// resolution, its texts as large as the record's.
QImage PlotPicture(const run_record::RunRecord& record) {
    const StripPlotData data = PlotData(record);
    QFont font;
    font.setPixelSize(12);
    const QSize size(std::max(640, StripPlotNaturalWidth(data, font)), 260);
    constexpr int kScale = 3;
    QImage image(size * kScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintStripPlot(painter, data, font, size, 0);
    return image;
}

class RecordBuilder {
public:
    RecordBuilder(QTextDocument& document, qreal pixelsPerPoint)
        : document_(document), cursor_(&document), pointsToPixels_(pixelsPerPoint) {}

    void Title(const QString& text) {
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setFontPointSize(14);
        QTextBlockFormat block;
        block.setBottomMargin(6 * pointsToPixels_);
        cursor_.setBlockFormat(block);
        cursor_.insertText(text, format);
    }

    void Heading(const QString& text) {
        QTextBlockFormat block;
        block.setProperty(kHeadingProperty, true);
        block.setTopMargin(10 * pointsToPixels_);
        block.setBottomMargin(3 * pointsToPixels_);
        block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setFontPointSize(11);
        cursor_.insertBlock(block, format);
        cursor_.insertText(text);
    }

    void Paragraph(const QString& text) {
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor_.insertText(text);
    }

    void PageBreak() {
        QTextBlockFormat block;
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor_.insertBlock(block, QTextCharFormat());
    }

    // Captions in the first column, their values in the second.
    void CaptionTable(const std::vector<run_record::CaptionedValue>& items) {
        std::vector<std::vector<RecordCell>> rows;
        for (const auto& item : items) rows.push_back({RecordCell{item.caption, CellKind::kText}, item.value});
        Table({}, rows, false);
    }

    void Table(const RecordTable& table) {
        if (!table.title.empty()) Heading(FromUtf8(table.title));
        Table(table.heading, table.rows, true, table.headingGroups);
    }

    void Picture(const QImage& image, const QString& name, qreal width) {
        const QUrl url(QStringLiteral("record://") + name);
        document_.addResource(QTextDocument::ImageResource, url, image);
        QTextImageFormat format;
        format.setName(url.toString());
        format.setWidth(width);
        format.setHeight(width * image.height() / std::max(1, image.width()));
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor_.insertImage(format);
    }

    void End() { cursor_.movePosition(QTextCursor::End); }

private:
    void Table(const std::vector<std::string>& heading, const std::vector<std::vector<RecordCell>>& rows, bool ruled,
               const std::vector<run_record::ColumnGroup>& groups = {}) {
        std::size_t columns = heading.size();
        for (const auto& row : rows) columns = std::max(columns, row.size());
        if (columns == 0) return;
        const int groupRows = groups.empty() ? 0 : 1;
        const int headingRows = heading.empty() ? 0 : 1 + groupRows;
        QTextTableFormat format;
        format.setBorder(ruled ? 0.5 * pointsToPixels_ : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x80, 0x80, 0x80));
        format.setCellPadding(2 * pointsToPixels_);
        format.setCellSpacing(0);
        format.setHeaderRowCount(headingRows);  // repeated on every page the table runs over
        format.setTopMargin(2 * pointsToPixels_);
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextTable* table = cursor_.insertTable(static_cast<int>(rows.size()) + headingRows, static_cast<int>(columns),
                                                format);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        if (headingRows > 0) {
            int column = 0;
            for (const run_record::ColumnGroup& group : groups) {
                const int span = static_cast<int>(std::min<std::size_t>(group.columns, columns - column));
                if (span <= 0) break;
                QTextBlockFormat centred;
                centred.setAlignment(Qt::AlignHCenter);
                QTextCursor cell = table->cellAt(0, column).firstCursorPosition();
                cell.setBlockFormat(centred);
                cell.insertText(FromUtf8(group.caption), bold);
                if (span > 1) table->mergeCells(0, column, 1, span);
                column += span;
            }
            for (std::size_t c = 0; c < heading.size(); ++c) {
                QTextCursor cell = table->cellAt(groupRows, static_cast<int>(c)).firstCursorPosition();
                cell.insertText(FromUtf8(heading[c]), bold);
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const RecordCell& value = rows[r][c];
                QTextCursor cell = table->cellAt(static_cast<int>(r) + headingRows, static_cast<int>(c)).firstCursorPosition();
                if (ruled && value.kind == CellKind::kNumber) {
                    QTextBlockFormat right;
                    right.setAlignment(Qt::AlignRight);
                    cell.setBlockFormat(right);
                }
                cell.insertText(Shown(value), !ruled && c == 0 ? bold : QTextCharFormat());
            }
        }
        cursor_.movePosition(QTextCursor::End);
    }

    QTextDocument& document_;
    QTextCursor cursor_;
    qreal pointsToPixels_;
};

// The whole record, for a text column `textWidth` points wide. Measures are
// given in the screen's dots: the layout scales them to the device it paints on.
std::unique_ptr<QTextDocument> BuildDocument(const run_record::RunRecord& record, const QFont& font, qreal textWidth) {
    const qreal screenDpi = ScreenDpi();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    QTextOption wrapping = document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(wrapping);

    RecordBuilder builder(*document, screenDpi / 72.0);
    builder.Title(QString::fromUtf8(run_record::kRecordTitle));
    builder.CaptionTable(run_record::RecordHeader(record));
    builder.Table(run_record::GroupMembersTable(record));
    builder.Table(run_record::FiguresTable(record));
    const RecordTable neighbours = run_record::NeighboursTable(record);
    if (!neighbours.rows.empty()) builder.Table(neighbours);
    if (const std::string largest = run_record::LargestDifferenceText(record); !largest.empty())
        builder.Paragraph(FromUtf8(largest));
    // The caption under the picture, which moves to the next page whole.
    builder.Picture(PlotPicture(record), QStringLiteral("plot.png"), textWidth * screenDpi / 72.0);
    // figure: weights per group; dots: each subject's weight as typed; bar: mean; whisker: mean ± 1 SD
    builder.Paragraph(QStringLiteral("图：各组体重分布。点：每只按输入的体重；横线：平均；竖线：平均±1个标准差。"));
    if (const std::string partly = run_record::PartlyReadSummary(record, kPartlyReadShown); !partly.empty()) {
        builder.Heading(QStringLiteral("未完整读成数字的体重"));  // weights not read whole as a number
        builder.Paragraph(FromUtf8(partly));
    }
    for (const RecordTable& table : {run_record::NotNumbersTable(record), run_record::RepeatedIdsTable(record)}) {
        if (!table.rows.empty()) builder.Table(table);
    }
    builder.Table(run_record::RosterTable(record));
    if (record.figures.partlyRead.size() > kPartlyReadShown) {
        builder.PageBreak();
        RecordTable appendix = run_record::PartlyReadTable(record);
        appendix.title = "附录：" + appendix.title;  // appendix: ...
        builder.Table(appendix);
    }
    builder.End();
    return document;
}

// Every text the record's pages show, for the faces cut to them.
QString AllTexts(const run_record::RunRecord& record, const QFont& font) {
    const std::unique_ptr<QTextDocument> draft = BuildDocument(record, font, 400);
    return draft->toPlainText() + PageFooter(0, 0) + QStringLiteral("0123456789");
}

// The record's faces and the font that lists them first.
struct RecordFaces {
    explicit RecordFaces(const run_record::RunRecord& record)
        : base(RecordFont()), faces(base, AllTexts(record, base), true), font(faces.Apply(base)) {}
    QFont base;
    PdfTextFaces faces;
    QFont font;
};

// Moves each heading that ends within `room` of its page's foot to the top of
// the next page. Each move lays the rest out anew before the next heading is
// looked at.
void KeepHeadingsWithWhatTheyHead(QTextDocument& document, qreal room) {
    const qreal pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().boolProperty(kHeadingProperty)) continue;
        const QRectF rect = layout->blockBoundingRect(block);
        const qreal pageEnd = (std::floor(rect.top() / pageHeight) + 1) * pageHeight;
        if (pageEnd - rect.bottom() >= room || rect.top() < 1) continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Lays the record out for the device's pages and paints them, each with its
// page number at the foot.
void PaintRecord(const run_record::RunRecord& record, const QFont& font, QPagedPaintDevice& device) {
    const qreal dpi = device.logicalDpiY();
    const QRectF page(0, 0, device.width(), device.height());
    QFont footerFont = font;
    footerFont.setPointSizeF(8);
    const qreal footerHeight = QFontMetricsF(footerFont, &device).height() * 2;

    const std::unique_ptr<QTextDocument> document = BuildDocument(record, font, page.width() * 72.0 / dpi);
    document->documentLayout()->setPaintDevice(&device);
    document->setPageSize(QSizeF(page.width(), page.height() - footerHeight));
    KeepHeadingsWithWhatTheyHead(*document, kRoomBelowHeading * dpi / 72.0);
    const int pages = document->pageCount();

    QPainter painter(&device);
    const qreal pageHeight = document->pageSize().height();
    for (int index = 0; index < pages; ++index) {
        if (index > 0) device.newPage();
        painter.save();
        painter.translate(0, -index * pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, index * pageHeight, page.width(), pageHeight);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, page.height() - footerHeight / 2, page.width(), footerHeight / 2),
                         Qt::AlignHCenter | Qt::AlignBottom, PageFooter(index + 1, pages));
    }
}

}  // namespace

bool WriteRecordPdf(const run_record::RunRecord& record, const QString& path, QString* error) {
    const RecordFaces faces(record);
    // Into a new file first: a full disk or a crash mid-way leaves the old PDF whole.
    return SaveThroughSafeFile(path, [&record, &faces](QIODevice& file) {
        QPdfWriter writer(&file);
        writer.setPageLayout(RecordPageLayout());
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("随机分组运行记录"));
        writer.setCreator(QStringLiteral("随机分组"));
        PaintRecord(record, faces.font, writer);
        return true;  // a failed write is seen by the device
    }, error);
}

void PrintRecordWithPreview(const run_record::RunRecord& record, QWidget* parent) {
    const RecordFaces faces(record);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(RecordPageLayout());
    printer.setDocName(QStringLiteral("随机分组运行记录"));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印运行记录"));
    KeepPrintButtonInView(preview);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&record, &faces](QPrinter* target) { PaintRecord(record, faces.font, *target); });
    preview.exec();
}

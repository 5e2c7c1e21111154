#include "ui/record/run_record_print.h"

#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <future>

#include "run_record/record_design_tables.h"
#include "run_record/record_search_tables.h"
#include "run_record/record_tables.h"
#include "run_record/record_text.h"
#include "ui/balance/strip_plot.h"
#include "ui/balance/typed_weights_plot.h"
#include "ui/blinding/methods_dialog.h"
#include "ui/platform/pdf_text_faces.h"
#include "ui/platform/safe_file_device.h"
#include "ui/platform/text_conversion.h"
#include "ui/print_preview/print_preview.h"
#include "ui/record/record_pages.h"

namespace {

using run_record::CellKind;
using run_record::RecordCell;
using run_record::RecordTable;

// How many partly read weights the record names before the roster; all of
// them follow in the appendix.
constexpr std::size_t kPartlyReadShown = 5;

// A heading this close to the foot of a page starts the next page instead,
// so that it stays with the first rows of what it heads (in points).
constexpr qreal kRoomBelowHeading = 48;

// Texts with their control bytes and stray bytes made visible.
QString Shown(const RecordCell& cell) { return QStringFromText(run_record::PrintableText(cell.text)); }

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

QPageLayout RecordPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QString PageFooter(int page, int pages) {
    return QStringLiteral("%1　第%2页，共%3页").arg(QString::fromUtf8(run_record::kRecordTitle)).arg(page).arg(pages);
}

// The plot as a picture three times the size it has on screen: sharp at print
// resolution, its texts as large as the record's.
QFont PlotFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

QSize PlotSize(const StripPlotData& data) { return {std::max(640, StripPlotNaturalWidth(data, PlotFont())), 260}; }

QImage PlotPicture(const run_record::RunRecord& record) {
    const StripPlotData data = TypedWeightsPlot(record.figures);
    const QFont font = PlotFont();
    const QSize size = PlotSize(data);
    constexpr int kScale = 3;
    QImage image(size * kScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintStripPlot(painter, data, font, size, 0);
    return image;
}

RecordPages::Cell PageCell(const RecordCell& cell, bool ruled) {
    return {Shown(cell),
            ruled && cell.kind == CellKind::kNumber ? RecordPages::Align::kRight : RecordPages::Align::kLeft};
}

RecordPages::Table PageTable(const RecordTable& table) {
    RecordPages::Table page;
    for (const run_record::ColumnGroup& group : table.headingGroups)
        page.headingGroups.push_back({QStringFromText(group.caption), static_cast<int>(group.columns)});
    for (const std::string& caption : table.heading) page.heading.push_back(QStringFromText(caption));
    page.rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        std::vector<RecordPages::Cell> cells;
        cells.reserve(row.size());
        for (const RecordCell& cell : row) cells.push_back(PageCell(cell, true));
        page.rows.push_back(std::move(cells));
    }
    return page;
}

// Captions in the first column, their values in the second.
RecordPages::Table CaptionTable(const std::vector<run_record::CaptionedValue>& items) {
    RecordPages::Table page;
    page.ruled = false;
    page.boldFirstColumn = true;
    for (const auto& item : items)
        page.rows.push_back({PageCell(RecordCell{item.caption, CellKind::kText}, false), PageCell(item.value, false)});
    return page;
}

// The record's parts in order, handed to `out`: its Title, Heading, Paragraph,
// AddTable, Picture and PageBreak.
template <typename Out>
void BuildRecord(const run_record::RunRecord& record, Out& out) {
    const auto table = [&out](const RecordTable& part) {
        if (!part.title.empty()) out.Heading(QStringFromText(part.title));
        out.AddTable(PageTable(part));
    };
    out.Title(QString::fromUtf8(run_record::kRecordTitle));
    out.AddTable(CaptionTable(run_record::RecordHeader(record)));
    table(run_record::GroupMembersTable(record));
    table(run_record::FiguresTable(record));
    const RecordTable neighbours = run_record::NeighboursTable(record);
    if (!neighbours.rows.empty()) table(neighbours);
    if (const std::string largest = run_record::LargestDifferenceText(record); !largest.empty())
        out.Paragraph(QStringFromText(largest));
    out.Picture(record);
    // figure: weights per group; dots: each subject's weight as typed; bar: mean; whisker: mean ± 1 SD
    out.Paragraph(QStringLiteral("图：各组体重分布。点：每只按输入的体重；横线：平均；竖线：平均±1个标准差。"));
    for (const RecordTable& part : run_record::DesignTables(record)) table(part);
    for (const RecordTable& part : run_record::SearchTables(record)) table(part);
    if (const std::string partly = run_record::PartlyReadSummary(record, kPartlyReadShown); !partly.empty()) {
        out.Heading(QStringLiteral("未完整读成数字的体重"));  // weights not read whole as a number
        out.Paragraph(QStringFromText(partly));
    }
    for (const RecordTable& part : {run_record::NotNumbersTable(record), run_record::RepeatedIdsTable(record)}) {
        if (!part.rows.empty()) table(part);
    }
    table(run_record::RosterTable(record));
    if (record.plan) {  // a run with treatments or study details: the paper's methods paragraph
        out.Heading(QStringLiteral("方法段落"));
        out.Paragraph(QStringFromText(MethodsOf(record, run_record::MethodsLanguage::kChinese)));
        out.Paragraph(QStringFromText(MethodsOf(record, run_record::MethodsLanguage::kEnglish)));
    }
    if (record.figures.partlyRead.size() > kPartlyReadShown) {
        out.PageBreak();
        RecordTable appendix = run_record::PartlyReadTable(record);
        appendix.title = "附录：" + appendix.title;  // appendix: ...
        table(appendix);
    }
}

// The record's parts, made once: for the faces cut to their texts, then for
// the pages (again for each page setup the preview shows). The plot is drawn
// meanwhile on a thread of its own; the pages need only its size until its
// page is painted.
class RecordParts {
public:
    explicit RecordParts(const run_record::RunRecord& record)
        : plot_(std::async(std::launch::async, [&record] { return PlotPicture(record); })),
          plotSize_(PlotSize(TypedWeightsPlot(record.figures))) {
        BuildRecord(record, *this);
    }

    void Title(const QString& text) { parts_.push_back({Kind::kTitle, text, {}}); }
    void Heading(const QString& text) { parts_.push_back({Kind::kHeading, text, {}}); }
    void Paragraph(const QString& text) { parts_.push_back({Kind::kParagraph, text, {}}); }
    void PageBreak() { parts_.push_back({Kind::kPageBreak, {}, {}}); }
    void Picture(const run_record::RunRecord&) { parts_.push_back({Kind::kPicture, {}, {}}); }
    void AddTable(RecordPages::Table table) { parts_.push_back({Kind::kTable, {}, std::move(table)}); }

    // Every text the pages show.
    QString Texts() const {
        QString texts;
        for (const Part& part : parts_) {
            texts += part.text;
            for (const auto& group : part.table.headingGroups) texts += group.caption;
            for (const QString& caption : part.table.heading) texts += caption;
            for (const auto& row : part.table.rows) {
                for (const RecordPages::Cell& cell : row) texts += cell.text;
            }
        }
        return texts;
    }

    void LayOut(RecordPages& pages) const {
        for (const Part& part : parts_) {
            switch (part.kind) {
                case Kind::kTitle: pages.Title(part.text); break;
                case Kind::kHeading: pages.Heading(part.text); break;
                case Kind::kParagraph: pages.Paragraph(part.text); break;
                case Kind::kPageBreak: pages.PageBreak(); break;
                case Kind::kPicture: pages.Picture(plotSize_, [this] { return plot_.get(); }); break;
                case Kind::kTable: pages.AddTable(part.table); break;
            }
        }
    }

private:
    enum class Kind { kTitle, kHeading, kParagraph, kPageBreak, kPicture, kTable };
    struct Part {
        Kind kind;
        QString text;
        RecordPages::Table table;
    };
    std::vector<Part> parts_;
    std::shared_future<QImage> plot_;
    QSize plotSize_;
};

// The record's parts, their faces and the font that lists them first.
struct RecordFaces {
    explicit RecordFaces(const run_record::RunRecord& record)
        : parts(record),
          base(RecordFont()),
          faces(base, parts.Texts() + PageFooter(0, 0) + QStringLiteral("0123456789"), true),
          font(faces.Apply(base)) {}
    RecordParts parts;
    QFont base;
    PdfTextFaces faces;
    QFont font;
};

// Lays the record out for the device's pages and paints them, each with its
// page number at the foot.
void PaintRecord(const RecordFaces& record, QPagedPaintDevice& device) {
    const QFont& font = record.font;
    const QRectF page(0, 0, device.width(), device.height());
    QFont footerFont = font;
    footerFont.setPointSizeF(8);
    const qreal footerHeight = QFontMetricsF(footerFont, &device).height() * 2;

    RecordPages flow(font, device, QSizeF(page.width(), page.height() - footerHeight), kRoomBelowHeading);
    record.parts.LayOut(flow);
    const int pages = flow.PageCount();

    QPainter painter(&device);
    for (int index = 0; index < pages; ++index) {
        if (index > 0) device.newPage();
        flow.PaintPage(painter, index);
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
    return SaveThroughSafeFile(
        path,
        [&faces](QIODevice& file) {
            QPdfWriter writer(&file);
            writer.setPageLayout(RecordPageLayout());
            writer.setResolution(300);
            writer.setTitle(QStringLiteral("随机分组运行记录"));
            writer.setCreator(QStringLiteral("随机分组"));
            PaintRecord(faces, writer);
            return true;  // a failed write is seen by the device
        },
        error);
}

void PrintRecordWithPreview(const run_record::RunRecord& record, QWidget* parent) {
    const RecordFaces faces(record);
    PrintPreviewRequest request;
    request.pageLayout = RecordPageLayout();
    request.documentName = QStringLiteral("随机分组运行记录");
    request.objectName = QStringLiteral("dialog.print-preview");
    request.title = QStringLiteral("打印运行记录");
    request.paint = [&faces](QPagedPaintDevice& target) { PaintRecord(faces, target); };
    ShowPrintPreview(request, parent);
}

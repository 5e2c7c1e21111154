/*
 * Lays a sheet out as tables and prints them to an A4 PDF. Tables splits the rows, the texts of
 * all tables are then gathered to prepare the font faces, and the pages are laid out in full
 * before the first is painted. Writing goes through SaveThroughSafeFile, whose result and error
 * text are passed on to the caller.
 */
#include "ui/blinding/sheet_pdf.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "run_record/record_text.h"
#include "ui/platform/pdf_text_faces.h"
#include "ui/platform/safe_file_device.h"
#include "ui/platform/text_conversion.h"
#include "ui/record/record_pages.h"

namespace {

// Takes the first installed family in the order listed; with none of them installed the
// application's default font stays, at the same 10 points.
QFont SheetFont() {
    QFont font;
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Noto Sans CJK TC", "Noto Sans CJK JP"}) {
        if (QFontDatabase::families().contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setPointSizeF(10.0);
    return font;
}

// Headings and cells both pass through here, so the characters gathered for the font faces are the
// ones that get drawn.
QString Shown(const roster_io::SheetCell& cell) { return QStringFromText(run_record::PrintableText(cell.text)); }

// The sheet's parts: an unruled table of the caption rows, then a ruled
// table for every heading row and the rows under it.
std::vector<RecordPages::Table> Tables(const roster_io::Sheet& sheet) {
    std::vector<RecordPages::Table> tables;
    // A heading row opens a new table and later rows join the last one opened. Two caption rows, a
    // heading and three rows thus give an unruled table of two rows and a ruled one of three.
    for (const roster_io::SheetRow& row : sheet.rows) {
        if (row.heading) {
            RecordPages::Table table;
            for (const roster_io::SheetCell& cell : row.cells) table.heading.push_back(Shown(cell));
            tables.push_back(std::move(table));
            continue;
        }
        if (tables.empty()) {  // captions before the first table
            tables.emplace_back();
            tables.back().ruled = false;
            tables.back().boldFirstColumn = true;
        }
        std::vector<RecordPages::Cell> cells;
        for (const roster_io::SheetCell& cell : row.cells) {
            // Decimals go to the right just in ruled tables; beside a caption a number stays left,
            // next to its label.
            cells.push_back({Shown(cell), cell.kind == roster_io::SheetCell::Kind::kDecimal && tables.back().ruled
                                              ? RecordPages::Align::kRight
                                              : RecordPages::Align::kLeft});
        }
        if (!cells.empty()) tables.back().rows.push_back(std::move(cells));
    }
    return tables;
}

}  // namespace

bool WriteSheetPdf(const QString& path, const QString& title, const QString& warning, const roster_io::Sheet& sheet,
                   QString* error) {
    const std::vector<RecordPages::Table> tables = Tables(sheet);
    // Whatever text is added to the pages below has to be gathered here too, as the faces are made
    // from these characters.
    QString texts = title + warning + QStringLiteral("0123456789");
    for (const RecordPages::Table& table : tables) {
        for (const QString& caption : table.heading) texts += caption;
        for (const auto& row : table.rows) {
            for (const RecordPages::Cell& cell : row) texts += cell.text;
        }
    }
    const QFont base = SheetFont();
    const PdfTextFaces faces(base, texts, true);
    const QFont font = faces.Apply(base);
    return SaveThroughSafeFile(
        path,
        [&](QIODevice& file) {
            QPdfWriter writer(&file);
            // Layout and resolution are set before width() and height() are read, since both sizes
            // follow from them: 210 mm less two margins of 15 mm is 180 mm, about 2126 dots at 300
            // dpi.
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                             QPageLayout::Millimeter));
            writer.setResolution(300);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("随机分组"));
            RecordPages pages(font, writer, QSizeF(writer.width(), writer.height()), 48);
            pages.Title(title);
            if (!warning.isEmpty()) pages.Paragraph(warning);
            for (const RecordPages::Table& table : tables) pages.AddTable(table);
            QPainter painter(&writer);
            for (int page = 0; page < pages.PageCount(); ++page) {
                // The writer starts with its first page open, so a new one is begun before each
                // page but the first; otherwise the PDF would open with a blank page.
                if (page > 0) writer.newPage();
                pages.PaintPage(painter, page);
            }
            return true;  // a failed write is seen by the device
        },
        error);
}

#include "ui/roster/grid_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/number_text.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "ui/platform/text_conversion.h"

roster_io::TextTable GridCells(const TStringGrid& grid, const TGridRect& range) {
    roster_io::TextTable table;
    table.reserve(static_cast<std::size_t>(range.Bottom - range.Top + 1));
    for (std::int32_t row = range.Top; row <= range.Bottom; ++row) {
        roster_io::Row& cells = table.emplace_back();
        cells.reserve(static_cast<std::size_t>(range.Right - range.Left + 1));
        for (std::int32_t col = range.Left; col <= range.Right; ++col) cells.push_back(grid.Cells(col, row));
    }
    return table;
}

TGridRect WholeGrid(const TStringGrid& grid) { return {0, 0, grid.ColCount() - 1, grid.RowCount() - 1}; }

TGridRect CopyRange(const TStringGrid& grid) {
    const TGridRect marked = grid.Selection();
    if (marked.IsSingleCell() || marked == grid.AllCells()) return WholeGrid(grid);
    return marked;
}

std::vector<roster_io::LongFormRow> ResultLongForm(const TStringGrid& result) {
    std::vector<roster_io::LongFormRow> rows;
    std::int32_t group = 1;
    for (std::int32_t labelRow = 0; labelRow + 2 < result.RowCount(); labelRow += 3, ++group) {
        const std::string name = core::FormatInteger(group);
        for (std::int32_t col = 1; col < result.ColCount(); ++col) {
            std::string id = result.Cells(col, labelRow + 1);
            std::string weight = result.Cells(col, labelRow + 2);
            if (id.empty() && weight.empty()) continue;
            rows.push_back({name, std::move(id), std::move(weight)});
        }
    }
    return rows;
}

namespace {

void PutOnClipboard(const std::string& tsv, const std::string& html) {
    auto* data = new QMimeData;
    // Qt's own conversion drops a leading U+FEFF: an ID that begins with one
    // would lose it on the clipboard.
    data->setText(QStringFromText(tsv));
    data->setHtml(QStringFromText(html));
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

void PutTableOnClipboard(const roster_io::TextTable& table) {
    PutOnClipboard(roster_io::WriteTsv(table), roster_io::WriteHtmlTable(table));
}

void PutLongFormOnClipboard(const std::vector<roster_io::LongFormRow>& rows) {
    PutOnClipboard(roster_io::WriteLongFormTsv(rows), roster_io::WriteLongFormHtml(rows));
}

/*
 * Turns clipboard contents into a plan of cell changes, without writing to the grid. The text or
 * HTML is read into a block, and PlanPaste compares that block with the cells it would land on.
 * The result is a RosterChange of the kind RosterHistory::Apply carries out. The limit has to be
 * checked before planning, because PlanPaste doesn't check it.
 */
#include "ui/roster/roster_paste.h"

#include <QMimeData>
#include <algorithm>

#include "core/number_text.h"
#include "limits/limits.h"
#include "roster_io/html_table_reader.h"
#include "ui/platform/string_grid.h"

bool ClipboardHoldsText(const QMimeData* data) {
    return data != nullptr &&
           ((data->hasText() && !data->text().isEmpty()) || (data->hasHtml() && !data->html().isEmpty()));
}

bool ClipboardHoldsBlock(const QMimeData* data) {
    if (!ClipboardHoldsText(data)) return false;
    if (!data->hasText() || data->text().isEmpty()) return true;  // only the HTML table
    const QString text = data->text();
    // A line break at the very end is enough, so a single value followed by one, such as "12" and
    // a newline, is treated as a block.
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

roster_io::Block ReadClipboardBlock(const QMimeData& data, std::size_t keptColumns) {
    roster_io::ReadOptions options;
    options.keptColumns = keptColumns;
    if (data.hasText() && !data.text().isEmpty()) {
        // The string_view only points into this array, so it needs a name to stay alive while the
        // block is read.
        const QByteArray utf8 = data.text().toUtf8();
        return roster_io::ReadBlock(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), options);
    }
    const QByteArray html = data.html().toUtf8();
    return roster_io::ReadHtmlTable(std::string_view(html.constData(), static_cast<std::size_t>(html.size())), options);
}

bool PasteReachesBeyondLimit(const roster_io::Block& block, std::int32_t row) {
    // Row 1 holds the first subject, so 4 data rows landing on row 3 end at subject 3 - 1 + 4 = 6.
    // The sum is done in 64 bits so that a huge block can't overflow it.
    return static_cast<std::int64_t>(row) - 1 + static_cast<std::int64_t>(block.DataRowCount()) > limits::kMaxSubjects;
}

std::optional<PastePlan> PlanPaste(const TStringGrid& roster, const roster_io::Block& block, std::int32_t col,
                                   std::int32_t row) {
    const std::size_t first = block.hasHeading ? 1 : 0;
    const std::size_t dataRows = block.DataRowCount();
    // Fields past the roster's right edge are cut off: a block 5 wide landing on column 1 of 3
    // columns keeps 2. `col` must not exceed ColCount(), since a negative difference would turn
    // into a huge unsigned number.
    const std::size_t width = std::min<std::size_t>(block.Width(), static_cast<std::size_t>(roster.ColCount() - col));
    bool anyText = false;
    for (std::size_t i = first; i < block.rows.size() && !anyText; ++i) {
        anyText =
            std::any_of(block.rows[i].begin(), block.rows[i].end(), [](const std::string& f) { return !f.empty(); });
    }
    // A block of empty fields gives no plan, so pasting it doesn't wipe the cells under it.
    if (dataRows == 0 || width == 0 || !anyText) return std::nullopt;

    PastePlan plan;
    for (std::size_t i = 0; i < dataRows; ++i) {
        const roster_io::Row& fields = block.rows[first + i];
        const std::int32_t cellRow = row + static_cast<std::int32_t>(i);
        for (std::size_t j = 0; j < width; ++j) {
            const std::int32_t cellCol = col + static_cast<std::int32_t>(j);
            // A short line leaves the rest of its block row empty, as in a spreadsheet.
            const std::string& text = j < fields.size() ? fields[j] : std::string();
            std::string before = roster.Cells(cellCol, cellRow);
            if (before != text) plan.change.cells.push_back({cellCol, cellRow, std::move(before), text});
        }
    }
    const std::int32_t lastRow = row + static_cast<std::int32_t>(dataRows) - 1;
    // With one heading row, a row's index is also its subject number. With 20 subjects RowCount()
    // is 21; 5 data rows landing on row 19 end at row 23, which is past 20, so the total becomes
    // "23". Otherwise it stays empty and Apply keeps the old total.
    if (lastRow > roster.RowCount() - 1) plan.change.totalAfter = core::FormatInteger(lastRow);
    // Both corners are inclusive and take in cells whose text did not change, so this can cover
    // more than change.cells lists.
    plan.landed = {col, row, col + static_cast<std::int32_t>(width) - 1, lastRow};
    return plan;
}

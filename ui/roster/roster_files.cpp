/*
 * Moves rosters and group results between the form's grids and files. Opening reads the bytes,
 * settles on a sheet, parses a block and matches its columns to the roster's; only then does it
 * build one RosterChange and hand it to the history, so an early return leaves the grid and the
 * undo steps as they were. Saving and exporting go the other way: cells are gathered into tables,
 * which the roster_io writers turn into a file. Read and write errors from roster_io end here as a
 * message box and a false result.
 */
#include "ui/roster/roster_files.h"

#include <QDir>
#include <QString>
#include <map>

#include "core/number_text.h"
#include "limits/limits.h"
#include "roster_io/block_reader.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/workbook_reader.h"
#include "roster_io/xlsx_writer.h"
#include "ui/Unit1.h"
#include "ui/platform/message_boxes.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_headings.h"
#include "ui/roster/sheet_choice_dialog.h"

namespace {

constexpr const char* kOpening = "无法打开名单文件";
constexpr const char* kSaving = "无法保存文件";

// Starts below the heading rows and keeps blank rows too, so entry i is always grid row
// FixedRows() + i and a gap in the roster survives saving.
std::vector<core::RosterRow> RosterEntries(const TStringGrid& roster) {
    std::vector<core::RosterRow> entries;
    for (std::int32_t row = roster.FixedRows(); row < roster.RowCount(); ++row) {
        entries.push_back({roster.Cells(0, row), roster.Cells(1, row)});
    }
    return entries;
}

// Every subject row the roster may hold, also rows hidden below a lowered
// total, so that an opened roster leaves none of the old one behind.
void ClearOldRoster(const TStringGrid& roster, RosterChange& change) {
    // Reads past RowCount() on purpose: a lowered total shortens the grid, but texts may still be
    // held in the rows below it and would show again when the total is raised.
    const std::int32_t lastRow = std::max(limits::kMaxSubjects, roster.RowCount() - 1);
    for (std::int32_t row = roster.FixedRows(); row <= lastRow; ++row) {
        for (std::int32_t col = 0; col < roster.ColCount(); ++col) {
            std::string text = roster.Cells(col, row);
            // Only cells with text get an entry, which keeps the undo step small. The empty
            // `after` is a default that OpenRosterFile overwrites where the file has text for the
            // same cell.
            if (!text.empty()) change.cells.push_back({col, row, std::move(text), std::string()});
        }
    }
}

}  // namespace

std::string FileMessage(const char* what, const std::string& path, const std::string& reason) {
    const QString shown = QDir::toNativeSeparators(QString::fromStdString(path));
    return std::string(what) + "“" + shown.toStdString() + "”：" + reason;
}

bool OpenRosterFile(TForm1& form, RosterHistory& history, const std::string& path) {
    roster_io::Block block;
    try {
        roster_io::ReadOptions options;
        // With a design every field is read, to find its columns by their headings.
        options.keptColumns = form.StringGrid1->ColCount() > 2 ? 0 : 2;
        // The file is read once, and the kind, the sheet names and the roster are all taken from
        // these bytes. A sheet index chosen in the dialog therefore still fits if the file on disk
        // changes meanwhile.
        const std::string bytes = roster_io::ReadFileBytes(path);
        // Stays in force for text files and for workbooks with a single sheet, so the user is
        // asked only when there is a real choice.
        roster_io::SheetChoice sheet = roster_io::SheetChoice::First();
        if (roster_io::KindOfRosterFile(bytes, path) == roster_io::FileKind::kWorkbook) {
            const std::vector<std::string> names = roster_io::WorkbookSheetNames(bytes);
            if (names.size() > 1) {
                const std::optional<std::size_t> chosen = AskWorksheet(&form, QString::fromStdString(path), names);
                if (!chosen) return false;  // the user cancelled: nothing to tell
                sheet = roster_io::SheetChoice::ByIndex(*chosen);
            }
        }
        block = roster_io::ReadRosterBytes(bytes, path, sheet, options);
    } catch (const roster_io::ReadError& error) {
        ShowMessage(FileMessage(kOpening, path, error.what()) + "，名单未改动。");
        return false;
    }
    // Index of the first data line in block.rows: 1 past a heading line, otherwise 0. Data line i
    // is block.rows[first + i] throughout.
    const std::size_t first = block.hasHeading ? 1 : 0;
    if (block.DataRowCount() == 0) {
        ShowMessage(FileMessage(kOpening, path, "文件中没有受试对象") + "，名单未改动。");
        return false;
    }
    TStringGrid& roster = *form.StringGrid1;
    std::string missing;
    // sources[c] is the field that fills roster column c. With {0, 1, 3}, column 2 takes each
    // line's fourth field and the third is ignored. A successful match holds at least the first
    // two entries, so an empty list can only mean a missing heading.
    const std::vector<std::size_t> sources = FieldsByHeading(block, FurtherHeadings(roster), &missing);
    if (sources.empty()) {
        ShowMessage(FileMessage(kOpening, path, "文件的标题行中没有“" + missing + "”列") + "，名单未改动。");
        return false;
    }
    RosterChange change;
    ClearOldRoster(roster, change);
    // Cells cleared and written again keep one entry: the old text before, the new one after.
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> cleared;
    // Maps a cell to its index in change.cells; indexes stay valid while the vector grows, unlike
    // pointers. Two entries for one cell would break undo: Show writes the `before` texts in
    // order, so for "A" -> "" followed by "" -> "B" it would restore "A" and then blank it again.
    for (std::size_t i = 0; i < change.cells.size(); ++i) cleared[{change.cells[i].col, change.cells[i].row}] = i;
    for (std::size_t i = 0; i < block.DataRowCount(); ++i) {
        const roster_io::Row& fields = block.rows[first + i];
        const std::int32_t row = roster.FixedRows() + static_cast<std::int32_t>(i);
        for (std::size_t c = 0; c < sources.size(); ++c) {
            // Lines may be shorter than the heading. A missing or empty field needs no entry,
            // because the cell was either blank already or is being cleared by the entry
            // ClearOldRoster made.
            if (sources[c] >= fields.size() || fields[sources[c]].empty()) continue;
            const std::string& text = fields[sources[c]];
            const auto col = static_cast<std::int32_t>(c);
            const auto found = cleared.find({col, row});
            if (found != cleared.end()) {
                change.cells[found->second].after = text;
            } else {
                // The cell was blank before, or the map would hold it, so the old text is empty.
                change.cells.push_back({col, row, std::string(), text});
            }
        }
    }
    // A non-empty total makes Apply run the total box's exit handler after the cells are written.
    // A file with 24 data lines sets it to "24", also when the old roster was longer.
    change.totalAfter = core::FormatInteger(static_cast<std::int32_t>(block.DataRowCount()));
    // The row count and total from before are left unset here; Apply reads them from the form
    // itself.
    history.Apply(QStringLiteral("打开名单"), std::move(change));
    return true;
}

// With a design the roster is saved whole: the heading 编号,体重 and the
// design's captions, then every subject row's cells.
std::string RosterCsvWithFurtherColumns(const TStringGrid& roster) {
    roster_io::TextTable table;
    roster_io::Row heading = {roster_io::kIdHeading, roster_io::kWeightHeading};
    // Captions are written as the grid holds them. Reading trims both the file's headings and the
    // captions before comparing, so blanks around a caption don't keep the saved file from
    // matching again.
    for (std::int32_t col = 2; col < roster.ColCount(); ++col) heading.push_back(roster.Cells(col, 0));
    table.push_back(std::move(heading));
    for (std::int32_t row = roster.FixedRows(); row < roster.RowCount(); ++row) {
        roster_io::Row cells;
        for (std::int32_t col = 0; col < roster.ColCount(); ++col) cells.push_back(roster.Cells(col, row));
        table.push_back(std::move(cells));
    }
    return roster_io::WriteCsv(table);
}

bool SaveRosterFile(const TForm1& form, const std::string& path) {
    const TStringGrid& roster = *form.StringGrid1;
    try {
        // The same test as in OpenRosterFile: more than two columns means a design is present, and
        // the plain writer takes only the first two columns.
        roster_io::WriteTextFile(path, roster.ColCount() > 2 ? RosterCsvWithFurtherColumns(roster)
                                                             : roster_io::WriteRosterCsv(RosterEntries(roster)));
    } catch (const roster_io::WriteError& error) {
        ShowMessage(FileMessage(kSaving, path, error.what()));
        return false;
    }
    return true;
}

bool ExportGroupsCsv(const TForm1& form, const std::string& path) {
    // The long form draws on both grids: the result grid first, then the roster. No rows is taken
    // as no result, and the function returns before the path is touched, so an existing file there
    // is kept.
    const std::vector<roster_io::LongFormRow> rows = ResultLongForm(*form.StringGrid2, *form.StringGrid1);
    if (rows.empty()) {
        ShowMessage(kMsgNoResultYet);
        return false;
    }
    try {
        roster_io::WriteTextFile(path, roster_io::WriteLongFormCsv(rows, FurtherColumnHeadings(*form.StringGrid1)));
    } catch (const roster_io::WriteError& error) {
        ShowMessage(FileMessage(kSaving, path, error.what()));
        return false;
    }
    return true;
}

bool ExportGroupsXlsx(const TForm1& form, const std::string& path, const RunRecordSource& record) {
    const std::vector<roster_io::LongFormRow> rows = ResultLongForm(*form.StringGrid2, *form.StringGrid1);
    if (rows.empty()) {
        ShowMessage(kMsgNoResultYet);
        return false;
    }
    const std::vector<std::string> otherHeadings = FurtherColumnHeadings(*form.StringGrid1);
    const roster_io::TextTable grid = GridCells(*form.StringGrid2, WholeGrid(*form.StringGrid2));
    // Calling an empty std::function throws, and `record` is empty by default, hence the test. The
    // sheet is a named local because the writer gets its address, which must stay valid until the
    // call returns.
    const roster_io::Sheet recordSheet = record ? record() : roster_io::Sheet();
    try {
        roster_io::WriteXlsxFile(path, {grid, rows, &recordSheet, otherHeadings});
    } catch (const roster_io::WriteError& error) {
        ShowMessage(FileMessage(kSaving, path, error.what()));
        return false;
    }
    return true;
}

/*
 * Writes roster results to xlsx workbooks through libxlsxwriter: either a grid sheet, a long-form
 * sheet and an optional record sheet together, or one sheet alone. Both entry points open a
 * SafeFileWriter, let the library build the workbook at its temporary path, and commit only after
 * the workbook has closed without error. Cells pass through SheetWriter, which checks sheet
 * limits, chooses number or string and turns library error codes into WriteError. Number formats
 * are shared by a workbook's sheets. Rows must be written in ascending order, because the library
 * runs in constant-memory mode.
 */
#include "tests/support/reference_xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "limits/limits.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_error_mapping.h"
#include "safe_files/safe_file_writer.h"

namespace roster_io::reference {
namespace {

constexpr std::size_t kMaxSheetRows = 1048576;
constexpr std::size_t kMaxSheetColumns = 16384;
constexpr std::size_t kMaxStringChars = 32767;
// Every cell the program holds fits a workbook's cell.
static_assert(limits::kMaxCellChars <= kMaxStringChars);

// Counts code points by skipping UTF-8 continuation bytes, whose top two bits are 10. "大鼠-10001"
// has 12 bytes but counts as 8.
std::size_t CountChars(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// On the way out after a failure: frees the workbook without writing it.
// The workbook format writes characters it cannot hold in XML as _xHHHH_ (the
// library does so for control characters); a text that holds such a sequence
// literally has its underscore written as _x005F_ so that readers give it back.
// Written into a buffer the caller keeps, so that cells cost no allocation.
void ProtectEscapes(std::string_view text, std::string& out) {
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The sequence is seven characters long, so i + 6 must still be an index of the text.
        // "_x0041_" becomes "_x005F_x0041_": the prefix goes out first and the original
        // underscore, pushed below, closes it. The loop then moves on by one character only, so an
        // underscore that ends one sequence can also start the next, as in "_x0041_x0042_".
        if (text[i] == '_' && i + 6 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_')
            out += "_x005F";
        out.push_back(text[i]);
    }
}

// The workbook's number formats by count of decimals (a plain decimal has at most 15).
using NumberFormats = std::array<lxw_format*, 16>;

// Deleter for the unique_ptr that owns the workbook until closing. The closing code releases the
// pointer first, so this runs only when an exception leaves before that.
struct WorkbookDiscarder {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// Writes cells to one sheet. It owns neither workbook, sheet nor formats, so all three must
// outlive it. In constant-memory mode a row is flushed once a later one begins, so callers go down
// the sheet and never back up.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* sheet, NumberFormats& formats)
        : workbook_(workbook), sheet_(sheet), formats_(formats) {}

    // A plain decimal as a number, every other text as a string.
    void Cell(std::size_t row, std::size_t column, std::string_view text, lxw_format* style = nullptr) {
        // The style reaches strings only. A number takes the format for its decimals instead, so a
        // plain decimal in a heading row is not bold.
        Write(row, column, text, IsPlainDecimal(text), style);
    }

    // Always a string.
    void TextCell(std::size_t row, std::size_t column, std::string_view text, lxw_format* style = nullptr) {
        Write(row, column, text, false, style);
    }

    void Width(std::size_t column, double width) {
        Check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                                   nullptr));
    }

    // Static, so that results from calls made outside a SheetWriter, such as closing the workbook,
    // are reported the same way.
    static void Check(lxw_error result) {
        if (result != LXW_NO_ERROR) throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, lxw_strerror(result));
    }

private:
    void Write(std::size_t row, std::size_t column, std::string_view text, bool asNumber, lxw_format* style) {
        // Rows and columns count from 0, so 1048576 is the first row refused. Both checks come
        // before the casts to the library's narrower types, where a large index could wrap round
        // to a valid one, and before the return for empty text, so an empty cell beyond the limits
        // also throws.
        if (row >= kMaxSheetRows) throw WriteError(WriteErrorCode::kTooManyRowsForXlsx);
        if (column >= kMaxSheetColumns) throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
        if (text.empty()) return;  // an empty cell is no cell
        const auto r = static_cast<lxw_row_t>(row);
        const auto c = static_cast<lxw_col_t>(column);
        lxw_error result;
        if (asNumber) {
            double value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);  // correctly rounded, as strtod
            result = worksheet_write_number(sheet_, r, c, value, Format(text));
        } else {
            // A text never has more characters than bytes, so the byte size settles nearly every
            // cell and only longer texts are counted. The error gives row and column counted from
            // 1.
            if (text.size() > kMaxStringChars && CountChars(text) > kMaxStringChars)
                throw WriteError(WriteErrorCode::kCellTooLongForXlsx, 0, static_cast<std::int64_t>(row + 1),
                                 static_cast<std::int64_t>(column + 1));
            // The copy also supplies the terminating null that the library needs and a string_view
            // does not promise.
            ProtectEscapes(text, text_);
            result = worksheet_write_string(sheet_, r, c, text_.c_str(), style);
        }
        Check(result);
    }

    // One format per count of decimals, shared by the workbook.
    lxw_format* Format(std::string_view plainDecimal) {
        // "12.50" has its point at index 2 and size 5, giving 5 - 2 - 1 = 2 decimals; "70" has no
        // point and gives 0.
        const std::size_t point = plainDecimal.find('.');
        const std::size_t decimals = point == std::string_view::npos ? 0 : plainDecimal.size() - point - 1;
        // A reference to the slot, so the format created below is kept for the next number with as
        // many decimals. More than 15 decimals makes at() throw std::out_of_range.
        lxw_format*& format = formats_.at(decimals);
        if (format == nullptr) {
            format = workbook_add_format(workbook_);
            format_set_num_format(format, NumberFormatFor(plainDecimal).c_str());
        }
        return format;
    }

    lxw_workbook* workbook_;
    lxw_worksheet* sheet_;
    NumberFormats& formats_;
    std::string text_;  // the cell's text as written
};

void WriteWorkbook(const std::string& fileName, const XlsxContent& content) {
    // Rows go out as they are written, strings inline: faster for large
    // results and memory stays flat; every sheet is written row by row.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* raw = workbook_new_opt(fileName.c_str(), &options);
    if (raw == nullptr) throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "workbook_new");
    std::unique_ptr<lxw_workbook, WorkbookDiscarder> workbook(raw);
    // Slots start null and are filled on first use. The formats belong to the workbook, so this
    // array must not be used with another one.
    NumberFormats formats{};

    lxw_worksheet* gridSheet = workbook_add_worksheet(raw, kGridSheetName);
    lxw_worksheet* longSheet = workbook_add_worksheet(raw, kLongFormSheetName);
    const bool withRecord = content.record != nullptr && !content.record->rows.empty();
    lxw_worksheet* recordSheet = withRecord ? workbook_add_worksheet(raw, kRecordSheetName) : nullptr;
    if (gridSheet == nullptr || longSheet == nullptr || (withRecord && recordSheet == nullptr))
        throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "workbook_add_worksheet");

    // Widths that show IDs such as 大鼠-10001 whole (in characters).
    SheetWriter grid(raw, gridSheet, formats);
    std::size_t gridColumns = 0;
    // Rows may differ in length, so the widest decides. The limit is checked before the column
    // index is cast for the width call.
    for (const Row& row : content.grid) gridColumns = std::max(gridColumns, row.size());
    if (gridColumns > kMaxSheetColumns) throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
    if (gridColumns > 0) grid.Width(0, 8);
    // With 5 grid columns this sets columns 1 to 4 in one call; column 0 has its own width.
    if (gridColumns > 1)
        SheetWriter::Check(worksheet_set_column(gridSheet, 1, static_cast<lxw_col_t>(gridColumns - 1), 12, nullptr));
    for (std::size_t r = 0; r < content.grid.size(); ++r)
        for (std::size_t c = 0; c < content.grid[r].size(); ++c) grid.Cell(r, c, content.grid[r][c]);

    SheetWriter longForm(raw, longSheet, formats);
    longForm.Cell(0, 0, kGroupHeading);
    longForm.Cell(0, 1, kIdHeading);
    longForm.Cell(0, 2, kWeightHeading);
    const std::span<const std::string> others = content.longFormOtherHeadings;
    // The 3 stands for the group, ID and weight columns that come before the others.
    if (others.size() + 3 > kMaxSheetColumns) throw WriteError(WriteErrorCode::kTooManyColumnsForXlsx);
    // TextCell keeps a heading made of digits, such as "2024", a string.
    for (std::size_t c = 0; c < others.size(); ++c) longForm.TextCell(0, 3 + c, others[c]);
    // Data row r lands on sheet row r + 1 below the headings, so at most 1048575 data rows fit
    // before Write throws.
    for (std::size_t r = 0; r < content.longForm.size(); ++r) {
        const LongFormRow& row = content.longForm[r];
        longForm.Cell(r + 1, 0, row.group);
        longForm.Cell(r + 1, 1, row.id);
        longForm.Cell(r + 1, 2, row.weight);
        // Bounded by both lengths: values without a heading are left out, and a short row leaves
        // its last cells empty.
        for (std::size_t c = 0; c < others.size() && c < row.others.size(); ++c)
            longForm.Cell(r + 1, 3 + c, row.others[c]);
    }
    worksheet_freeze_panes(longSheet, 1, 0);
    longForm.Width(0, 8);
    longForm.Width(1, 16);
    longForm.Width(2, 10);

    if (recordSheet != nullptr) {
        SheetWriter record(raw, recordSheet, formats);
        lxw_format* bold = workbook_add_format(raw);
        format_set_bold(bold);
        const Sheet& sheet = *content.record;
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const SheetRow& row = sheet.rows[r];
            lxw_format* style = row.heading ? bold : nullptr;
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const SheetCell& cell = row.cells[c];
                // Only cells marked decimal may become numbers, and Cell still tests their text.
                // Any other cell stays a string even if it looks like a number, so "007" keeps its
                // zeros.
                if (cell.kind == SheetCell::Kind::kDecimal)
                    record.Cell(r, c, cell.text, style);
                else
                    record.TextCell(r, c, cell.text, style);
            }
        }
        // Widths beyond the last possible column are ignored rather than reported.
        for (std::size_t c = 0; c < sheet.columnWidths.size() && c < kMaxSheetColumns; ++c)
            record.Width(c, sheet.columnWidths[c]);
    }

    // Cleared so that a nonzero value afterwards stems from the close and not from some earlier
    // call.
    errno = 0;
    // workbook_close frees the workbook even when it fails, so ownership is given up first;
    // otherwise the deleter would free it a second time.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE)
        throw WriteError(WriteErrorCode::kCannotWriteFile, errno != 0 ? errno : EIO);
    // The archive's writes failed: the system's reason (a full disk) says more than the library's.
    if ((closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_ZIP_FILE_ADD || closed == LXW_ERROR_ZIP_CLOSE) &&
        errno != 0)
        throw WriteError(WriteErrorCode::kCannotWriteFile, errno);
    SheetWriter::Check(closed);
}

// Lays out a sheet as WriteWorkbook does its record sheet, so a change to either loop belongs in
// both.
void WriteSheetRows(lxw_workbook* workbook, lxw_worksheet* worksheet, NumberFormats& formats, const Sheet& sheet) {
    SheetWriter writer(workbook, worksheet, formats);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        lxw_format* style = row.heading ? bold : nullptr;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const SheetCell& cell = row.cells[c];
            if (cell.kind == SheetCell::Kind::kDecimal)
                writer.Cell(r, c, cell.text, style);
            else
                writer.TextCell(r, c, cell.text, style);
        }
    }
    for (std::size_t c = 0; c < sheet.columnWidths.size() && c < kMaxSheetColumns; ++c)
        writer.Width(c, sheet.columnWidths[c]);
}

// Takes the workbook by value because it is gone after the call, whatever the outcome. Errors map
// as at the end of WriteWorkbook: a system reason where errno has one, otherwise the library's
// message.
void CloseWorkbook(std::unique_ptr<lxw_workbook, WorkbookDiscarder> workbook) {
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    if (closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE)
        throw WriteError(WriteErrorCode::kCannotWriteFile, errno != 0 ? errno : EIO);
    if ((closed == LXW_ERROR_ZIP_FILE_OPERATION || closed == LXW_ERROR_ZIP_FILE_ADD || closed == LXW_ERROR_ZIP_CLOSE) &&
        errno != 0)
        throw WriteError(WriteErrorCode::kCannotWriteFile, errno);
    SheetWriter::Check(closed);
}

void WriteSheetWorkbook(const std::string& fileName, const std::string& sheetName, const Sheet& sheet) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* raw = workbook_new_opt(fileName.c_str(), &options);
    if (raw == nullptr) throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "workbook_new");
    std::unique_ptr<lxw_workbook, WorkbookDiscarder> workbook(raw);
    NumberFormats formats{};
    lxw_worksheet* worksheet = workbook_add_worksheet(raw, sheetName.c_str());
    // The library returns null for a sheet name it rejects, for example one longer than 31
    // characters.
    if (worksheet == nullptr) throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, "workbook_add_worksheet");
    WriteSheetRows(raw, worksheet, formats, sheet);
    // From here on raw and the cached formats point to freed memory.
    CloseWorkbook(std::move(workbook));
}

}  // namespace

void WriteSheetXlsxFile(const std::string& path, const std::string& sheetName, const Sheet& sheet) {
    try {
        // Constructed inside the try, so that a failure to open is translated to a WriteError just
        // like a failure to commit.
        safe_files::SafeFileWriter file(path);
        WriteSheetWorkbook(file.temporaryPath(), sheetName, sheet);
        file.Commit();
    } catch (const safe_files::FileError& error) {
        throw roster_io::detail::ToWriteError(error);
    }
}

void WriteXlsxFile(const std::string& path, const XlsxContent& content) {
    try {
        safe_files::SafeFileWriter file(path);
        WriteWorkbook(file.temporaryPath(), content);  // the library opens the new file by its name
        // Must follow the close inside WriteWorkbook, since the library assembles the archive only
        // then. An exception on the way skips the commit.
        file.Commit();
    } catch (const safe_files::FileError& error) {
        throw roster_io::detail::ToWriteError(error);
    }
}

}  // namespace roster_io::reference

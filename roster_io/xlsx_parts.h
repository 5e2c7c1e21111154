#pragma once

// The XML parts of the exported workbooks, written straight into memory:
// worksheets of inline strings and numbers, the workbook with its sheet
// names, the styles (bold headings, a number format per count of decimals)
// and the package's bookkeeping parts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace roster_io::detail {

// The largest sheet a workbook holds.
inline constexpr std::size_t kMaxSheetRows = 1048576;
inline constexpr std::size_t kMaxSheetColumns = 16384;
inline constexpr std::size_t kMaxStringChars = 32767;

// How a worksheet opens.
struct SheetView {
    bool selected = false;      // the workbook opens on this sheet
    bool freezeTopRow = false;  // its first row stays in view while scrolling
};

// One worksheet's XML, built row by row in order. Cells are checked against
// the sheet's limits as they come (WriteError kTooManyRowsForXlsx,
// kTooManyColumnsForXlsx, kCellTooLongForXlsx), empty texts included.
class WorksheetXml {
public:
    // Room for about this many bytes of cells, so that a large sheet is not
    // copied again and again as it grows.
    void Reserve(std::size_t bytes) { rows_.reserve(bytes); }

    // The width of columns first..last (0-based), in characters.
    void Width(std::size_t first, std::size_t last, double width);

    // A plain decimal as a number with its own format; every other text as a
    // string (bold when asked). A number is never bold.
    void Cell(std::size_t row, std::size_t column, std::string_view text, bool bold = false);
    // Always a string.
    void TextCell(std::size_t row, std::size_t column, std::string_view text, bool bold = false);

    // The whole part; the builder is spent afterwards.
    std::string Finish(const SheetView& view);

private:
    void Check(std::size_t row, std::size_t column) const;
    void StartCell(std::size_t row, std::size_t column);

    std::string cols_;
    std::string rows_;
    std::size_t openRow_ = kMaxSheetRows;  // the row being written, or none
    std::size_t minRow_ = kMaxSheetRows, maxRow_ = 0;
    std::size_t minColumn_ = kMaxSheetColumns, maxColumn_ = 0;
};

// Throws WriteError kXlsxLibraryFailed for a name a workbook cannot hold
// (empty, over 31 characters, one of []:*?/\, an apostrophe first or last).
void CheckSheetName(std::string_view name);

std::string WorkbookXml(const std::vector<std::string>& sheetNames);
std::string WorkbookRelsXml(std::size_t sheets);
std::string ContentTypesXml(std::size_t sheets);
std::string PackageRelsXml();
std::string StylesXml();
// Created and modified at the given time (UTC, as 2026-12-25T00:41:31Z).
std::string CorePropertiesXml(std::string_view utcTime);

// The part name of the n-th worksheet (from 1).
std::string WorksheetPartName(std::size_t n);

}  // namespace roster_io::detail

#pragma once

// What the XLSX and ODS readers share: a workbook's sheets and the reading
// of one of them into a Block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster_io/block_reader.h"
#include "roster_io/errors.h"
#include "roster_io/sheet_choice.h"
#include "roster_io/zip_package.h"

namespace roster_io::detail {

class Workbook {
public:
    virtual ~Workbook() = default;
    // Throws ReadError kNoSheet for a workbook without worksheets.
    virtual std::vector<std::string> SheetNames(UnpackBudget& budget) const = 0;
    // Reads the chosen sheet; errors in it name it (ReadError::InSheet).
    // Throws kNoSheet, kNoSuchSheet when it is not there.
    virtual Block ReadSheet(const SheetChoice& sheet, const ReadOptions& options, UnpackBudget& budget) const = 0;
};

// The error for a choice of sheet the workbook does not have.
ReadError NoSuchSheet(const SheetChoice& sheet);

// Spreadsheet column letters: 1 A, 26 Z, 27 AA.
std::string ColumnLetters(std::int64_t column);

// A whole number of decimal digits only, saturated at `max`; -1 for any other text.
std::int64_t DecimalCount(std::string_view text, std::int64_t max);

// Appends text, counting characters, and refuses a cell beyond limits::kMaxCellChars
// (kCellTooLong at that row and column) before it is built any further.
class CellText {
public:
    void Append(std::string_view utf8);
    void AppendRepeated(char c, std::int64_t count);
    bool TooLong() const;
    void Clear() {
        text_.clear();
        chars_ = 0;
    }
    std::string& Text() { return text_; }
    std::size_t Chars() const { return chars_; }

private:
    std::string text_;
    std::size_t chars_ = 0;
};

}  // namespace roster_io::detail

/*
 * Small helpers for the workbook readers: turning column numbers into letters, choosing the error
 * for an absent sheet, parsing counts and building a cell's text under a length limit.
 */
#include "roster_io/workbook_parts.h"

#include "limits/limits.h"
#include "roster_io/errors.h"

namespace roster_io::detail {

std::string ColumnLetters(std::int64_t column) {
    std::string letters;
    while (column > 0) {
        // Letters have no zero digit, hence the - 1: 28 gives B, then 27 / 26 = 1 gives A, so AB.
        const std::int64_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

ReadError NoSuchSheet(const SheetChoice& sheet) {
    if (sheet.name) return ReadError(ReadErrorCode::kNoSuchSheet, 0, 0, 0, 0, *sheet.name);
    return ReadError(ReadErrorCode::kNoSuchSheet, 0, static_cast<std::int64_t>(sheet.index) + 1);
}

std::int64_t DecimalCount(std::string_view text, std::int64_t max) {
    if (text.empty()) return -1;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        // Tested before multiplying, so value cannot overflow; the loop still reads on to reject a
        // later non-digit.
        value = value > (max - (c - '0')) / 10 ? max : value * 10 + (c - '0');
    }
    return value;
}

void CellText::Append(std::string_view utf8) {
    // Only while within the limit: beyond it the cell is refused anyway.
    if (TooLong()) return;
    text_.append(utf8);
    for (const char c : utf8) chars_ += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

void CellText::AppendRepeated(char c, std::int64_t count) {
    if (TooLong() || count <= 0) return;
    // One past the limit is enough for TooLong to report the cell.
    const auto room = static_cast<std::int64_t>(limits::kMaxCellChars + 1 - chars_);
    const std::int64_t n = count < room ? count : room;
    text_.append(static_cast<std::size_t>(n), c);
    chars_ += static_cast<std::size_t>(n);
}

bool CellText::TooLong() const { return chars_ > limits::kMaxCellChars; }

}  // namespace roster_io::detail

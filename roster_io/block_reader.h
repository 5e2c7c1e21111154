#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "limits/limits.h"
#include "roster_io/text_table.h"

namespace roster_io {

enum class Separator {
    kNone,       // one column: no separator outside quotes on any line
    kTab,        // as spreadsheets put cells on the clipboard
    kComma,
    kSemicolon,  // as spreadsheets with a decimal comma save CSV
};

struct ReadOptions {
    // More data rows (the heading not counted) are an error, never cut.
    std::size_t maxRows = limits::kMaxRows;
    // Fields beyond this many in a line are read and dropped (the roster
    // passes 2). 0 keeps every field, up to limits::kMaxColumns; more is an error.
    std::size_t keptColumns = 0;
};

struct Block {
    // Every line of the input, the heading included, as fields. A line with
    // no separator is one field; an empty line is one empty field.
    TextTable rows;
    Separator separator = Separator::kNone;
    // rows[0] looks like a column heading (ID / weight and similar, or a
    // first line without digits over lines with them): the caller skips it.
    // Judged on the lines' first two fields, also when fewer are kept.
    bool hasHeading = false;
    // The input line on which each row begins (1-based), for messages.
    std::vector<std::int64_t> firstLines;

    // The longest row's field count (0 for no rows).
    std::size_t Width() const;
    // Rows without the heading.
    std::size_t DataRowCount() const { return rows.size() - (hasHeading ? 1 : 0); }
};

// Reads a pasted or opened block of UTF-8 text into rows of fields.
//
// - Line ends: CR LF, LF and lone CR, freely mixed; one line break at the end
//   ends the last line and does not make an empty row (further ones do, so
//   blank cells at the end of a pasted column stay in place).
// - A UTF-8 byte-order mark at the start is dropped.
// - Separator: a tab outside quotes anywhere makes every line tab-separated,
//   unless reading by commas or semicolons puts every tab inside a quoted
//   field (a CSV file with a tab in a cell). Between comma and semicolon,
//   the one whose reading puts every byte of the other inside quotes wins;
//   otherwise the one found on every line with a constant field count, the
//   semicolon first (so "A1;25,5" keeps its decimal comma); failing that,
//   the one found on more lines, the semicolon on a tie. With none, the
//   block is one column. Lines are split by the chosen separator only: with
//   mixed separators the others stay inside the fields.
// - Quotes (RFC 4180): a field that begins with " runs to the next lone ";
//   "" inside stands for one ", and separators and line breaks inside are
//   kept as they are. Bytes after the closing quote up to the next separator
//   are kept after the quoted text. A " that does not begin a field is an
//   ordinary character.
// - Fields are kept byte for byte: no trimming, no change of any character.
// - Heading: see Block::hasHeading.
//
// Throws ReadError: kNulByte (a zero byte: binary data), kUnknownEncoding
// (bytes that are not UTF-8, with their line), kUnclosedQuote (the
// line where the quote opened), kTooManyRows (the line of the first row
// beyond options.maxRows), kTooManyColumns, kCellTooLong, kInputTooLarge.
// Time and memory grow linearly with the input.
Block ReadBlock(std::string_view utf8, const ReadOptions& options = {});

// DecodeText, then ReadBlock: what opening a roster file does. Lines in
// messages are those of the file. A field that begins with apostrophes
// followed by =, +, -, @, a tab or a CR loses its first apostrophe: the one
// the CSV writers put there against formulas (UnguardFormula).
Block ReadBlockFromBytes(std::string_view bytes, const ReadOptions& options = {});

// Whether a line of fields reads as a roster heading: its first or second
// field, without surrounding blanks and a unit in brackets ("(g)", "（g）",
// "[g]", "/g"), is one of the known captions, ignoring case: ID, No, 编号,
// 动物编号, 序号, subject, animal, name, 名称, weight, body weight, mass, BW,
// 体重, 重量, 质量.
bool LooksLikeHeading(const Row& fields);

}  // namespace roster_io

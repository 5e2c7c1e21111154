#pragma once

#include <string_view>

#include "roster_io/block.h"
#include "roster_io/heading_rule.h"

namespace roster_io {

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

}  // namespace roster_io

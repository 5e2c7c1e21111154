#pragma once

// The sizes this program accepts, each written once. They hang together:
// whatever the boxes and cells of the window take can be pasted, saved as a
// roster, opened again, exported and kept in the record of a run; the
// static_asserts below say so.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace limits {

// ---- The window's boxes ---------------------------------------------------

// The largest total and group count the boxes accept when they are left. A
// roster of this many subjects and three result rows per group stay well
// inside what the grids hold and lay out at once; a larger value is refused
// with a message and leaves the grid as it was. A record holds at most what
// a run within these limits produces.
inline constexpr std::int32_t kMaxSubjects = 10000;
inline constexpr std::int32_t kMaxGroups = 10000;

inline constexpr const char* kMsgTotalTooLarge = "总数不能超过10000!";
inline constexpr const char* kMsgGroupCountTooLarge = "分组数不能超过10000!";

// Characters (code points) of one text: an edit box, a roster cell, a field
// of a pasted block or roster file, a text of a record. It is what a
// spreadsheet cell holds, so whatever is typed can be saved, opened again and
// exported. A longer text is refused whole with the message.
inline constexpr std::size_t kMaxCellChars = 32767;

inline constexpr const char* kMsgTextTooLong = "文本不能超过32767个字符!";

// ---- Pasted blocks and roster files ---------------------------------------

// Data rows one block may hold: the roster holds at most this many subjects.
inline constexpr std::size_t kMaxRows = 10000;

// Fields one line may hold when all are kept: a spreadsheet's column count.
inline constexpr std::size_t kMaxColumns = 16384;

// Cells one block may hold in all (each costs a string's bookkeeping). The
// roster needs two a row; a result grid of kMaxRows subjects fewer than 40000.
inline constexpr std::size_t kMaxCells = 1000000;

// Bytes of one pasted block or opened file. 10000 rows of the longest cells
// would exceed it, real rosters are a few hundred kilobytes at most.
inline constexpr std::size_t kMaxInputBytes = 64u * 1024u * 1024u;

// ---- How they hang together -----------------------------------------------

namespace detail {

// True when `message` names `value`: its decimal digits stand in it, not as
// part of a longer number.
constexpr bool NamesNumber(std::string_view message, std::uint64_t value) {
    char digits[20] = {};
    std::size_t count = 0;
    do {
        digits[19 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const std::string_view number(digits + 20 - count, count);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = message.find(number); at != std::string_view::npos; at = message.find(number, at + 1)) {
        const bool digitBefore = at > 0 && isDigit(message[at - 1]);
        const bool digitAfter = at + count < message.size() && isDigit(message[at + count]);
        if (!digitBefore && !digitAfter) return true;
    }
    return false;
}

}  // namespace detail

// A block pasted or opened can fill the roster to the total the box accepts,
// and no further.
static_assert(kMaxRows == static_cast<std::size_t>(kMaxSubjects));
// A roster of kMaxRows rows, two cells a row, fits a block.
static_assert(kMaxCells >= 2 * kMaxRows);
// One row of a block may hold the longest cell of each of its two columns.
static_assert(kMaxInputBytes >= 2 * 4 * kMaxCellChars);
// The messages name the limits they enforce.
static_assert(detail::NamesNumber(kMsgTotalTooLarge, kMaxSubjects));
static_assert(detail::NamesNumber(kMsgGroupCountTooLarge, kMaxGroups));
static_assert(detail::NamesNumber(kMsgTextTooLong, kMaxCellChars));

}  // namespace limits

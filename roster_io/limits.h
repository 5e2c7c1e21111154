#pragma once

#include <cstddef>

namespace roster_io {

// Data rows one block may hold: the roster holds at most this many subjects
// (the same number as the window's total box accepts).
inline constexpr std::size_t kMaxRows = 10000;

// Fields one line may hold when all are kept: a spreadsheet's column count.
inline constexpr std::size_t kMaxColumns = 16384;

// Cells one block may hold in all (each costs a string's bookkeeping). The
// roster needs two a row; a result grid of kMaxRows subjects fewer than 40000.
inline constexpr std::size_t kMaxCells = 1000000;

// Characters (code points) in one field: what a spreadsheet cell holds.
inline constexpr std::size_t kMaxCellChars = 32767;

// Bytes of one pasted block or opened file. 10000 rows of the longest cells
// would exceed it, real rosters are a few hundred kilobytes at most.
inline constexpr std::size_t kMaxInputBytes = 64u * 1024u * 1024u;

}  // namespace roster_io

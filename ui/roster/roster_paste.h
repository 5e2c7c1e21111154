#pragma once

#include <optional>
#include <string>

#include "roster_io/block_reader.h"
#include "ui/platform/string_grid.h"
#include "ui/roster/roster_history.h"

class QMimeData;

// Pasting a block of subjects into the roster, as a spreadsheet puts them on
// the clipboard. Qt-free reading and heading rules are roster_io's; this part
// decides which cells the block lands on.

inline constexpr const char* kMsgPasteBeyondLimit = "粘贴后总数将超过10000，未粘贴!";
inline constexpr const char* kMsgPasteFailedPrefix = "无法粘贴，名单未改动：";

// Whether the clipboard holds a block (text with a tab or a line break, or
// only an HTML table) rather than a single value for the cell editor.
bool ClipboardHoldsBlock(const QMimeData* data);
// Whether it holds any text or HTML at all.
bool ClipboardHoldsText(const QMimeData* data);

// Reads the clipboard's block: its text, or its HTML table when no text is
// offered. Only `keptColumns` fields of a line are kept. Throws
// roster_io::ReadError.
roster_io::Block ReadClipboardBlock(const QMimeData& data, std::size_t keptColumns);

// The cells of the roster that the data rows of `block` change when it lands
// with its first field on (col, row); a block reaching past the last subject
// row sets a new total. Unchanged cells are left out. Empty when the block
// holds no text at all. The caller has checked the limit (PasteReachesBeyond).
struct PastePlan {
    RosterChange change;
    TGridRect landed;  // the cells the block covers
};
std::optional<PastePlan> PlanPaste(const TStringGrid& roster, const roster_io::Block& block, std::int32_t col,
                                   std::int32_t row);

// Whether data rows landing on `row` reach past the most subjects a roster holds.
bool PasteReachesBeyondLimit(const roster_io::Block& block, std::int32_t row);

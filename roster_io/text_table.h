#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/roster.h"

namespace roster_io {

// Texts are UTF-8 byte strings, kept exactly as they were typed or read.
using Row = std::vector<std::string>;

// Rows of cell texts, top to bottom; rows may differ in length.
using TextTable = std::vector<Row>;

// One subject of an allocation in long form: the group it was drawn into
// (as the caller names it, e.g. "1"), its ID and its weight text, and the
// texts of the roster's further columns (notes, strata, measures) in roster
// order; none for a roster of the two columns.
struct LongFormRow {
    std::string group;
    std::string id;
    std::string weight;
    std::vector<std::string> others = {};
};

}  // namespace roster_io

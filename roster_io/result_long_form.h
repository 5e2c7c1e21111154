#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "roster_io/text_table.h"

namespace roster_io {

// The result grid as the long form reads it: three rows per group (its label,
// the members' IDs, the members' weights), member columns from 1; only the
// shown rows and columns count.
class ResultCells {
public:
    virtual ~ResultCells() = default;
    virtual std::int32_t RowCount() const = 0;
    virtual std::int32_t ColCount() const = 0;
    virtual std::string Cell(std::int32_t col, std::int32_t row) const = 0;
    // The texts of the roster's further columns for the member in member
    // column `col` of group `group` (from 1): none for a roster of two columns.
    virtual std::vector<std::string> Others(std::int32_t /*col*/, std::int32_t /*group*/) const { return {}; }
};

// The allocation in long form, one subject a line, in the order of the
// screen: group by group, member by member. The group is named by its
// number. Members whose ID and weight cells are both empty are left out.
// Each row's `others` are the grid's Others for that member.
std::vector<LongFormRow> ResultLongForm(const ResultCells& result);

}  // namespace roster_io

#pragma once

#include <cstdint>
#include <string>

namespace core {

// Where the groups are written: group g (from 1) owns rows 3(g-1) (its label,
// not written by the run), 3(g-1)+1 (member IDs) and 3(g-1)+2 (member weights);
// member columns start at 1.
class ResultTable {
public:
    virtual ~ResultTable() = default;
    virtual void SetColCount(std::int32_t count) = 0;
    virtual void SetCell(std::int32_t col, std::int32_t row, const std::string& text) = 0;
};

}  // namespace core

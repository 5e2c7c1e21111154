#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The texts of a grid, one per cell, kept wherever they were written, also
// outside the area the grid shows. Only written cells take memory.
class CellStore {
public:
    // Empty for a cell never written. Negative coordinates throw std::out_of_range.
    const std::string& Get(std::int32_t col, std::int32_t row) const;
    // Writing the empty text removes the cell's text.
    void Set(std::int32_t col, std::int32_t row, std::string_view text);
    // Removes the texts of columns 0 .. cols-1 in rows 0 .. rows-1; costs what
    // those rows hold, not their area.
    void EraseArea(std::int32_t cols, std::int32_t rows);

    // Calls visit(col, row, text) for every text in columns 0 .. cols-1 of
    // rows 0 .. rows-1, row by row; costs what those rows hold.
    template <class Visit>
    void ForEachInArea(std::int32_t cols, std::int32_t rows, Visit visit) const {
        if (cols <= 0 || rows <= 0) return;
        const auto end = cells_.lower_bound({rows, 0});
        for (auto it = cells_.begin(); it != end;) {
            if (it->first.second < cols) {
                visit(it->first.second, it->first.first, it->second);
                ++it;
            } else {
                it = cells_.lower_bound({it->first.first + 1, 0});
            }
        }
    }

    std::size_t Size() const { return cells_.size(); }

private:
    using Key = std::pair<std::int32_t, std::int32_t>;  // (row, col): a row's cells lie together
    std::map<Key, std::string> cells_;
};

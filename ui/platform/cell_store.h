#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The texts of a grid, one per cell, kept wherever they were written, also
// outside the area the grid shows. Memory follows the written cells, not the
// area they span.
class CellStore {
public:
    // Empty for a cell never written. Negative coordinates throw std::out_of_range.
    // The reference holds until the next Set or EraseArea.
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
        const std::size_t indexed = std::min(rows_.size(), static_cast<std::size_t>(rows));
        for (std::size_t r = 0; r < indexed; ++r) {
            const Row& row = rows_[r];
            const std::size_t near = std::min(row.near.size(), static_cast<std::size_t>(cols));
            for (std::size_t c = 0; c < near; ++c) {
                if (!row.near[c].empty())
                    visit(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), row.near[c]);
            }
            for (auto it = row.far.begin(); it != row.far.end() && it->first < cols; ++it) {
                visit(it->first, static_cast<std::int32_t>(r), it->second);
            }
        }
        const auto end = farRows_.lower_bound({rows, 0});
        for (auto it = farRows_.begin(); it != end;) {
            if (it->first.second < cols) {
                visit(it->first.second, it->first.first, it->second);
                ++it;
            } else {
                it = farRows_.lower_bound({it->first.first + 1, 0});
            }
        }
    }

    std::size_t Size() const { return size_; }

private:
    // A row's texts: its first columns side by side, indexed by column (an
    // empty text where none is written), the columns beyond them by column in
    // a map. The side-by-side part grows to take a written column only while
    // at least a quarter of it would hold texts, so that a lone cell far to the
    // right costs a map entry, not the columns before it. A grid's rows are
    // filled left to right: looking a cell up or writing it costs an index,
    // not a walk through a tree of every cell of the grid.
    struct Row {
        std::vector<std::string> near;
        std::size_t nearTexts = 0;
        std::map<std::int32_t, std::string> far;  // columns from near.size() on
    };
    // Rows below this are indexed (the grid shows at most 100000); a text
    // written further down is kept in farRows_.
    static constexpr std::int32_t kIndexedRows = 1 << 17;
    static constexpr std::size_t kAlwaysNearColumns = 16;
    using Key = std::pair<std::int32_t, std::int32_t>;  // (row, col): a row's cells lie together

    std::vector<Row> rows_;
    std::map<Key, std::string> farRows_;
    std::size_t size_ = 0;
};

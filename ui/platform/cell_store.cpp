/*
 * Keeps each text in one of three places: the side-by-side part of an indexed row, that row's map
 * for columns further right, or one map for the rows from kIndexedRows on. Get and Set choose the
 * place by the same tests, and a row's map holds no column below near.size(), so a cell is never
 * stored twice. size_ counts the texts that are not empty, so every path that adds or removes one
 * adjusts it.
 */
#include "ui/platform/cell_store.h"

#include <algorithm>
#include <stdexcept>

namespace {

void CheckCoordinates(std::int32_t col, std::int32_t row) {
    if (col < 0 || row < 0) throw std::out_of_range("Grid index out of range");
}

}  // namespace

const std::string& CellStore::Get(std::int32_t col, std::int32_t row) const {
    // Static, because the returned reference must outlive the call.
    static const std::string kEmpty;
    CheckCoordinates(col, row);
    if (row >= kIndexedRows) {
        const auto found = farRows_.find({row, col});
        return found == farRows_.end() ? kEmpty : found->second;
    }
    if (static_cast<std::size_t>(row) >= rows_.size()) return kEmpty;
    const Row& cells = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) < cells.near.size()) return cells.near[static_cast<std::size_t>(col)];
    const auto found = cells.far.find(col);
    return found == cells.far.end() ? kEmpty : found->second;
}

void CellStore::Set(std::int32_t col, std::int32_t row, std::string_view text) {
    CheckCoordinates(col, row);
    if (row >= kIndexedRows) {
        if (text.empty()) {
            // erase returns 0 for a cell never written, so the count stays right.
            size_ -= farRows_.erase({row, col});
            return;
        }
        const bool added = farRows_.insert_or_assign(Key{row, col}, std::string(text)).second;
        size_ += added ? 1 : 0;
        return;
    }
    const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(col);
    if (r >= rows_.size()) {
        if (text.empty()) return;
        rows_.resize(r + 1);
    }
    Row& cells = rows_[r];
    if (c < cells.near.size()) {
        std::string& cell = cells.near[c];
        if (text.empty()) {
            if (!cell.empty()) {
                std::string().swap(cell);  // an emptied cell gives its memory back
                --cells.nearTexts;
                --size_;
            }
            return;
        }
        if (cell.empty()) {
            ++cells.nearTexts;
            ++size_;
        }
        cell.assign(text);
        return;
    }
    if (text.empty()) {
        size_ -= cells.far.erase(col);
        return;
    }
    // Counts the text about to be written. With 5 texts in the row, column 20 gives 6, and 24 > 20
    // grows near to 21 places; with 4 texts, 20 > 20 fails and the text goes to the map.
    const std::size_t texts = cells.nearTexts + cells.far.size() + 1;
    if (c < kAlwaysNearColumns || 4 * texts > c) {
        // Side by side up to this column; the map's columns below it join them.
        cells.near.resize(c + 1);
        // Moved texts raise nearTexts but not size_, which already counts them. If col itself was
        // in the map, it arrives here first, so the cell below is not empty and is not counted
        // again.
        for (auto it = cells.far.begin(); it != cells.far.end() && it->first <= col;) {
            cells.near[static_cast<std::size_t>(it->first)] = std::move(it->second);
            ++cells.nearTexts;
            it = cells.far.erase(it);
        }
        std::string& cell = cells.near[c];
        if (cell.empty()) {
            ++cells.nearTexts;
            ++size_;
        }
        cell.assign(text);
        return;
    }
    const bool added = cells.far.insert_or_assign(col, std::string(text)).second;
    size_ += added ? 1 : 0;
}

void CellStore::EraseArea(std::int32_t cols, std::int32_t rows) {
    if (cols <= 0 || rows <= 0) return;
    const std::size_t indexed = std::min(rows_.size(), static_cast<std::size_t>(rows));
    for (std::size_t r = 0; r < indexed; ++r) {
        Row& cells = rows_[r];
        // The whole side-by-side part lies in the area, so nearTexts gives the number removed
        // without a look at each cell.
        if (static_cast<std::size_t>(cols) >= cells.near.size()) {
            size_ -= cells.nearTexts;
            cells.nearTexts = 0;
            std::vector<std::string>().swap(cells.near);
        } else {
            for (std::size_t c = 0; c < static_cast<std::size_t>(cols); ++c) {
                if (cells.near[c].empty()) continue;
                std::string().swap(cells.near[c]);
                --cells.nearTexts;
                --size_;
            }
        }
        // The map is ordered by column, so everything before this bound lies in the area.
        const auto end = cells.far.lower_bound(cols);
        size_ -= static_cast<std::size_t>(std::distance(cells.far.begin(), end));
        cells.far.erase(cells.far.begin(), end);
    }
    auto it = farRows_.begin();
    // Keys sort by row first, so this is where the area's rows end. For rows up to kIndexedRows it
    // equals begin() and the loop does not run.
    const auto end = farRows_.lower_bound({rows, 0});
    while (it != end) {
        if (it->first.second < cols) {
            it = farRows_.erase(it);
            --size_;
        } else {
            // Skip the rest of this row: nothing there lies in the area.
            it = farRows_.lower_bound({it->first.first + 1, 0});
        }
    }
}

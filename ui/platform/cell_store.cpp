#include "ui/platform/cell_store.h"

#include <stdexcept>

namespace {

void CheckCoordinates(std::int32_t col, std::int32_t row) {
    if (col < 0 || row < 0) throw std::out_of_range("Grid index out of range");
}

}  // namespace

const std::string& CellStore::Get(std::int32_t col, std::int32_t row) const {
    static const std::string kEmpty;
    CheckCoordinates(col, row);
    const auto found = cells_.find({row, col});
    return found == cells_.end() ? kEmpty : found->second;
}

void CellStore::Set(std::int32_t col, std::int32_t row, std::string_view text) {
    CheckCoordinates(col, row);
    if (text.empty()) {
        cells_.erase({row, col});
        return;
    }
    cells_.insert_or_assign(Key{row, col}, std::string(text));
}

void CellStore::EraseArea(std::int32_t cols, std::int32_t rows) {
    if (cols <= 0 || rows <= 0) return;
    auto it = cells_.begin();
    const auto end = cells_.lower_bound({rows, 0});
    while (it != end) {
        if (it->first.second < cols) {
            it = cells_.erase(it);
        } else {
            // Skip the rest of this row: nothing there lies in the area.
            it = cells_.lower_bound({it->first.first + 1, 0});
        }
    }
}

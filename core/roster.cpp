/*
 * Serves roster cells from one row list, owned or borrowed from the caller; subject rows are
 * reached through Rows(), so both cases share the same indexing.
 */
#include "core/roster.h"

namespace core {

MemoryRoster MemoryRoster::Reading(const std::vector<RosterRow>& rows) {
    MemoryRoster roster;
    roster.read_ = &rows;
    return roster;
}

void MemoryRoster::Add(RosterRow row) {
    if (read_ != nullptr) {
        // Copied before read_ is cleared, because Rows() switches to owned_ once it is null.
        owned_ = *read_;
        read_ = nullptr;
    }
    owned_.push_back(std::move(row));
}

// The heading counts too, so an empty roster gives 1.
std::int32_t MemoryRoster::RowCount() const { return static_cast<std::int32_t>(Rows().size()) + 1; }

std::string MemoryRoster::Cell(std::int32_t col, std::int32_t row) const {
    if (row == 0) return col == 0 ? "编号" : col == 1 ? "体重" : "";
    const std::vector<RosterRow>& rows = Rows();
    if (row < 0 || static_cast<std::size_t>(row) > rows.size()) return {};
    const RosterRow& cells = rows[static_cast<std::size_t>(row - 1)];
    if (col == 0) return cells.id;
    if (col == 1) return cells.weight;
    // Column 2 gives index 0; a negative col wraps to a huge index, which the col > 1 test
    // rejects.
    const auto further = static_cast<std::size_t>(col - 2);
    return col > 1 && further < cells.further.size() ? cells.further[further] : std::string();
}

const std::string* MemoryRoster::HeldCell(std::int32_t col, std::int32_t row) const {
    const std::vector<RosterRow>& rows = Rows();
    if (row < 1 || static_cast<std::size_t>(row) > rows.size()) return nullptr;
    const RosterRow& cells = rows[static_cast<std::size_t>(row - 1)];
    // Null from column 2 on: those texts come only through Cell, as copies.
    return col == 0 ? &cells.id : col == 1 ? &cells.weight : nullptr;
}

}  // namespace core

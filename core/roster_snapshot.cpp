#include "core/roster_snapshot.h"

#include <string_view>
#include <unordered_map>

#include "core/number_text.h"

namespace core {

bool RosterSnapshot::ReadChecked(const Roster& roster, const RunSinks& sinks) {
    const std::int32_t rowCount = roster.RowCount();
    const std::size_t subjects = rowCount > 1 ? static_cast<std::size_t>(rowCount - 1) : 0;
    ids_.clear();
    weightTexts_.clear();
    ids_.reserve(subjects);
    weightTexts_.reserve(subjects);
    for (std::int32_t row = 1; row < rowCount; ++row) {
        ids_.push_back(roster.Cell(0, row));
        if (IsBlank(ids_.back())) {
            sinks.message(kMsgEmptyId);
            sinks.selectRosterRow(row);
            return false;
        }
        weightTexts_.push_back(roster.Cell(1, row));
        if (IsBlank(weightTexts_.back())) {
            sinks.message(kMsgEmptyWeight);
            sinks.selectRosterRow(row);
            return false;
        }
    }

    // One hash lookup per subject and run replaces a text search per draw.
    std::unordered_map<std::string_view, std::uint32_t> firstWithId;
    firstWithId.reserve(subjects);
    source_.resize(subjects);
    weights_.resize(subjects);
    for (std::uint32_t i = 0; i < subjects; ++i) {
        const auto [entry, inserted] = firstWithId.try_emplace(ids_[i], i);
        source_[i] = entry->second;
        weights_[i] = inserted ? ParseInteger(weightTexts_[i]).value : weights_[entry->second];
    }
    return true;
}

}  // namespace core

#include "core/roster_snapshot.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/run_error.h"
#include "core/run_messages.h"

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

    // One hash lookup per subject and run replaces a text search per draw. Open
    // addressing in one array: no allocation per subject.
    std::size_t capacity = 16;
    while (capacity < 2 * subjects) capacity *= 2;
    constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    std::vector<std::uint32_t> firstWithId(capacity, kFree);
    const std::hash<std::string_view> hash;
    source_.resize(subjects);
    weights_.resize(subjects);
    for (std::uint32_t i = 0; i < subjects; ++i) {
        std::size_t at = hash(ids_[i]) & (capacity - 1);
        while (firstWithId[at] != kFree && ids_[firstWithId[at]] != ids_[i]) at = (at + 1) & (capacity - 1);
        if (firstWithId[at] == kFree) {
            firstWithId[at] = i;
            source_[i] = i;
            weights_[i] = ParseInteger(weightTexts_[i]).value;
        } else {
            source_[i] = firstWithId[at];
            weights_[i] = weights_[source_[i]];
        }
    }
    return true;
}

bool RosterSnapshot::ReadDecimalWeights(const RunSinks& sinks) {
    decimalWeights_.resize(weights_.size());
    for (std::size_t i = 0; i < weights_.size(); ++i) {
        if (source_[i] != i) {
            decimalWeights_[i] = decimalWeights_[source_[i]];
            continue;
        }
        // A sum must stay a finite double: an infinite weight (1e5120) is as
        // much beyond the range as one the reader cannot round (1e400).
        const RealReading reading = ParseReal(weightTexts_[i]);
        if (!std::isfinite(reading.value)) throw RunError(kFloatOverflow);
        // Where the reader stops early it returns the digits unscaled: "20.5g"
        // and "20.5 " would count 205. Named instead of counted.
        if (reading.errorPos != 0) {
            const auto row = static_cast<std::int32_t>(i + 1);
            sinks.message(NotADecimalWeightMessage(row));
            sinks.selectRosterRow(row);
            return false;
        }
        decimalWeights_[i] = reading.value;
    }
    return true;
}

void FillRosterReadings(GroupingOutcome& outcome, const RosterSnapshot& roster) {
    outcome.roster.resize(roster.Count());
    for (std::uint32_t subject = 1; subject <= roster.Count(); ++subject) {
        RosterRowReading& row = outcome.roster[subject - 1];
        row.texts.id = roster.OwnIdText(subject);
        row.texts.weight = roster.OwnWeightText(subject);
        const IntegerReading reading = ParseInteger(row.texts.weight);
        row.weight = reading.value;
        row.weightErrorPos = reading.errorPos;
        row.countedRow = roster.CountedRow(subject);
    }
}

}  // namespace core

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/roster.h"
#include "core/run_outcome.h"
#include "core/run_sinks.h"

namespace core {

// What the attempts need of the roster, read once per run. Subject s
// (1 .. Count()) is roster row s; every pool entry carrying an ID uses the
// first roster row with that exact ID, so its texts and weight come from there.
//
// Where the roster holds its cells as strings (Roster::HeldCell) the snapshot
// refers to them instead of copying them: such a roster must stay unchanged
// while the snapshot is used.
class RosterSnapshot {
public:
    RosterSnapshot() = default;
    // Moving keeps the copied texts where they are; a copy would refer to the
    // original's.
    RosterSnapshot(RosterSnapshot&&) = default;
    RosterSnapshot& operator=(RosterSnapshot&&) = default;
    RosterSnapshot(const RosterSnapshot&) = delete;
    RosterSnapshot& operator=(const RosterSnapshot&) = delete;

    // Checks rows 1 .. R-1 in order, the ID before the weight. On the first
    // blank cell it sends its message, selects the row and returns false.
    bool ReadChecked(const Roster& roster, const RunSinks& sinks);

    // The decimal reading (ParseReal) of every counted weight, for runs that
    // count decimals; after ReadChecked. Rows in order; at the first counted
    // weight beyond the double range or read as infinite it throws
    // RunError(kFloatOverflow); at the first one not read whole as a number
    // it sends NotADecimalWeightMessage, selects the row and returns false.
    bool ReadDecimalWeights(const RunSinks& sinks);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(weights_.size()); }

    // Indexed by subject s - 1.
    std::int32_t Weight(std::uint32_t subject) const { return weights_[subject - 1]; }
    // Weight(s) for s = 1 .. Count() is Weights()[s - 1].
    const std::int32_t* Weights() const { return weights_.data(); }
    double DecimalWeight(std::uint32_t subject) const { return decimalWeights_[subject - 1]; }
    const std::string& IdText(std::uint32_t subject) const { return *ids_[source_[subject - 1]]; }
    const std::string& WeightText(std::uint32_t subject) const { return *weightTexts_[source_[subject - 1]]; }

    // The texts of roster row `subject` itself, and the row whose texts and
    // weight a draw of it uses.
    const std::string& OwnIdText(std::uint32_t subject) const { return *ids_[subject - 1]; }
    const std::string& OwnWeightText(std::uint32_t subject) const { return *weightTexts_[subject - 1]; }
    std::uint32_t CountedRow(std::uint32_t subject) const { return source_[subject - 1] + 1; }

private:
    // The cell's text: the roster's own, or a copy kept in copies_.
    const std::string* ReadCell(const Roster& roster, std::int32_t col, std::int32_t row, std::size_t subjects);

    std::vector<const std::string*> ids_;          // by row - 1
    std::vector<const std::string*> weightTexts_;  // by row - 1
    std::vector<std::string> copies_;              // texts of a roster that holds none; reserved once, so never moved
    std::vector<std::uint32_t> source_;            // row - 1 of the first row with the same ID
    std::vector<std::int32_t> weights_;            // integer weight of that first row
    std::vector<double> decimalWeights_;           // decimal weight of that first row, when asked for
};

// Fills outcome.roster with the run's reading of every roster row.
void FillRosterReadings(GroupingOutcome& outcome, const RosterSnapshot& roster);

}  // namespace core

#include "core/roster_snapshot.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/run_error.h"
#include "core/run_messages.h"

namespace core {

namespace {

// Only equal IDs must meet, so any mix that spreads IDs over the table will do:
// eight bytes at a time, a multiply to carry every byte into the top bits
// (which pick the slot) and a fold that carries them into the low bits (which
// tell most unequal IDs in one slot apart without comparing their texts).
std::uint64_t IdHash(std::string_view text) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = (text.size() + 1) * kOdd;
    const char* bytes = text.data();
    std::size_t left = text.size();
    for (; left >= 8; bytes += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * kOdd;
    }
    // The last one to seven bytes in registers: two loads that may overlap
    // (the length is in the hash already), never a copy through memory.
    if (left >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + left - 4, 4);
        hash = (hash ^ (std::uint64_t{high} << 32 | low)) * kOdd;
    } else if (left > 0) {
        const auto byte = [bytes](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])}; };
        hash = (hash ^ (byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16)) * kOdd;
    }
    return hash ^ (hash >> 32);
}

// ParseInteger's reading, without its general path for the usual weight of
// one to nine plain digits (which can neither overflow nor stop early).
std::int32_t WholeWeight(std::string_view text) {
    if (text.empty() || text.size() > 9) return ParseInteger(text).value;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return ParseInteger(text).value;
        value = value * 10 + (c - '0');
    }
    return value;
}

// IsBlank, decided by the first byte for nearly every cell.
bool BlankCell(const std::string& text) {
    return text.empty() || (static_cast<unsigned char>(text.front()) <= 32 && IsBlank(text));
}

}  // namespace

const std::string* RosterSnapshot::ReadCell(const Roster& roster, std::int32_t col, std::int32_t row,
                                            std::size_t subjects) {
    if (const std::string* held = roster.HeldCell(col, row)) return held;
    if (copies_.capacity() == 0) copies_.reserve(2 * subjects);  // at most two cells a row: never reallocated
    copies_.push_back(roster.Cell(col, row));
    return &copies_.back();
}

bool RosterSnapshot::ReadChecked(const Roster& roster, const RunSinks& sinks) {
    const std::int32_t rowCount = roster.RowCount();
    const std::size_t subjects = rowCount > 1 ? static_cast<std::size_t>(rowCount - 1) : 0;
    ids_.clear();
    weightTexts_.clear();
    std::vector<std::string>().swap(copies_);  // emptied with its capacity: this read reserves anew
    ids_.reserve(subjects);
    weightTexts_.reserve(subjects);
    for (std::int32_t row = 1; row < rowCount; ++row) {
        ids_.push_back(ReadCell(roster, 0, row, subjects));
        if (BlankCell(*ids_.back())) {
            sinks.message(kMsgEmptyId);
            sinks.selectRosterRow(row);
            return false;
        }
        weightTexts_.push_back(ReadCell(roster, 1, row, subjects));
        if (BlankCell(*weightTexts_.back())) {
            sinks.message(kMsgEmptyWeight);
            sinks.selectRosterRow(row);
            return false;
        }
    }

    // One hash lookup per subject and run replaces a text search per draw. Open
    // addressing in one array: no allocation per subject. A slot holds the
    // row's index + 1 (0: free) and above it the low half of the ID's hash.
    unsigned slotBits = 4;
    while ((std::size_t{1} << slotBits) < 2 * subjects) ++slotBits;
    const std::size_t mask = (std::size_t{1} << slotBits) - 1;
    std::vector<std::uint64_t> firstWithId(mask + 1, 0);
    source_.resize(subjects);
    weights_.resize(subjects);
    // Each ID is hashed a few rows ahead and its slot fetched into the cache
    // meanwhile: the slots of a large roster are far apart.
    constexpr std::size_t kAhead = 8;
    std::uint64_t aheadHashes[kAhead];
    const auto slotOf = [slotBits](std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - slotBits)); };
    const auto hashAhead = [&](std::size_t row) {
        aheadHashes[row % kAhead] = IdHash(*ids_[row]);
        __builtin_prefetch(&firstWithId[slotOf(aheadHashes[row % kAhead])]);
    };
    for (std::size_t row = 0; row < kAhead && row < subjects; ++row) hashAhead(row);
    for (std::uint32_t i = 0; i < subjects; ++i) {
        const std::string& id = *ids_[i];
        const std::uint64_t hash = aheadHashes[i % kAhead];
        if (i + kAhead < subjects) hashAhead(i + kAhead);
        const std::uint64_t tag = hash << 32;
        std::size_t at = slotOf(hash);
        std::uint32_t first = i;
        for (;; at = (at + 1) & mask) {
            const std::uint64_t slot = firstWithId[at];
            if (slot == 0) {
                firstWithId[at] = tag | (std::uint64_t{i} + 1);
                break;
            }
            const auto row = static_cast<std::uint32_t>(slot) - 1;
            if ((slot & ~std::uint64_t{0xFFFFFFFFu}) == tag && *ids_[row] == id) {
                first = row;
                break;
            }
        }
        source_[i] = first;
        weights_[i] = first == i ? WholeWeight(*weightTexts_[i]) : weights_[first];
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
        const RealReading reading = ParseReal(*weightTexts_[i]);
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

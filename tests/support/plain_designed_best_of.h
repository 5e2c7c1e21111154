#pragma once

// The best of N attempts with a design, written out plainly, one attempt
// after the other: the strata as the trimmed texts of the stratum columns in
// order of first appearance, a pool of ID texts per stratum with the reserved
// slot 0, the roster searched for the first row bearing each drawn ID (whose
// values count), every quantity added in extended precision as each subject
// is drawn, and every ordered pair of every set of sums divided one by one.
// The yardstick the search with a design is held equal to. Rosters are
// expected to read cleanly (no message cases). After an overflow the seed
// after is not modelled.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/extended.h"
#include "core/number_text.h"
#include "core/random_source.h"
#include "core/roster.h"
#include "core/run_error.h"
#include "tests/support/plain_best_of.h"

namespace testing_support {

struct PlainDesignedAttempt {
    std::vector<std::uint32_t> picks;  // roster row drawn for each placement
    std::uint32_t seedAfter = 0;
    // [quantity][group]: the weight first, then the measures in column order.
    std::vector<std::vector<double>> sums;
    // [stratum][quantity][group], balanced within strata only.
    std::vector<std::vector<std::vector<double>>> strataSums;
};

class PlainDesignedLoop {
public:
    PlainDesignedLoop(const core::Roster& roster, const core::Design& design, std::int32_t groups, double tolerance)
        : roster_(roster), design_(design), groups_(groups) {
        tolerances_.push_back(tolerance);
        for (const auto& c : design.columns) {
            if (c.role == core::ColumnRole::kMeasure) tolerances_.push_back(core::ParseReal(c.toleranceText).value);
        }
        bool anyStratum = false;
        for (const auto& c : design.columns) anyStratum |= c.role == core::ColumnRole::kStratum;
        within_ = design.balanceWithinStrata && anyStratum;
        std::vector<std::vector<std::string>> keys;
        for (std::int32_t r = 1; r < roster.RowCount(); ++r) {
            std::vector<std::string> key;
            for (std::size_t i = 0; i < design.columns.size(); ++i) {
                if (design.columns[i].role == core::ColumnRole::kStratum)
                    key.push_back(core::TrimBlanks(roster.Cell(static_cast<std::int32_t>(2 + i), r)));
            }
            std::size_t s = 0;
            while (s < keys.size() && keys[s] != key) ++s;
            if (s == keys.size()) {
                keys.push_back(key);
                members_.emplace_back();
            }
            members_[s].push_back(r);
        }
    }

    // Row r's values: the weight, then each measure in column order.
    std::vector<double> ValuesOf(std::int32_t r) const {
        std::vector<double> values;
        const std::string weight = roster_.Cell(1, r);
        values.push_back(design_.weights == core::WeightReading::kDecimal ? core::ParseReal(weight).value
                                                                          : core::ParseInteger(weight).value);
        for (std::size_t i = 0; i < design_.columns.size(); ++i) {
            const auto& c = design_.columns[i];
            if (c.role != core::ColumnRole::kMeasure) continue;
            const std::string text = roster_.Cell(static_cast<std::int32_t>(2 + i), r);
            values.push_back(c.reading == core::WeightReading::kWholeNumber ? core::ParseInteger(text).value
                                                                            : core::ParseReal(text).value);
        }
        return values;
    }

    PlainDesignedAttempt Deal(std::uint32_t seed) const {
        PlainDesignedAttempt attempt;
        const std::size_t quantities = tolerances_.size();
        attempt.sums.assign(quantities, std::vector<double>(static_cast<std::size_t>(groups_), 0.0));
        if (within_) {
            attempt.strataSums.assign(members_.size(), attempt.sums);
        }
        core::RandomSource random(seed);
        std::int32_t group = 0;
        for (std::size_t s = 0; s < members_.size(); ++s) {
            std::vector<std::string> pool{""};
            std::vector<std::uint32_t> poolRows{0};
            for (const std::int32_t r : members_[s]) {
                pool.push_back(roster_.Cell(0, r));
                poolRows.push_back(static_cast<std::uint32_t>(r));
            }
            while (pool.size() > 1) {
                const std::uint32_t k = random.Below(static_cast<std::uint32_t>(pool.size()));
                if (k == 0) continue;
                std::int32_t j = 1;
                while (roster_.Cell(0, j) != pool[k]) ++j;
                attempt.picks.push_back(poolRows[k]);
                const std::vector<double> values = ValuesOf(j);
                for (std::size_t q = 0; q < quantities; ++q) {
                    double& sum = attempt.sums[q][static_cast<std::size_t>(group)];
                    sum =
                        static_cast<double>(static_cast<core::Extended>(sum) + static_cast<core::Extended>(values[q]));
                    if (within_) {
                        double& inStratum = attempt.strataSums[s][q][static_cast<std::size_t>(group)];
                        inStratum = static_cast<double>(static_cast<core::Extended>(inStratum) +
                                                        static_cast<core::Extended>(values[q]));
                    }
                }
                pool.erase(pool.begin() + k);
                poolRows.erase(poolRows.begin() + k);
                for (const auto& sums : attempt.sums) {
                    if (std::isinf(sums[static_cast<std::size_t>(group)])) throw core::RunError(core::kFloatOverflow);
                }
                for (const auto& stratum : attempt.strataSums) {
                    for (const auto& sums : stratum) {
                        if (std::isinf(sums[static_cast<std::size_t>(group)]))
                            throw core::RunError(core::kFloatOverflow);
                    }
                }
                if (++group == groups_) group = 0;
            }
        }
        attempt.seedAfter = random.Seed();
        return attempt;
    }

    // The whole's sums quantity by quantity, then each stratum's: the largest score.
    core::Extended Score(const PlainDesignedAttempt& attempt) const {
        core::Extended score = 0;
        for (std::size_t q = 0; q < tolerances_.size(); ++q)
            score = std::max(score, PlainScore(attempt.sums[q], tolerances_[q]));
        for (const auto& stratum : attempt.strataSums) {
            for (std::size_t q = 0; q < tolerances_.size(); ++q)
                score = std::max(score, PlainScore(stratum[q], tolerances_[q]));
        }
        return score;
    }

    PlainSearchResult Search(std::uint32_t seed, std::uint32_t attempts) const {
        // A sum beyond the double range raises as it is added, in the dealing.
        return PlainSearchLoop(
            seed, attempts, [this](std::uint32_t from) { return Deal(from); },
            [this](const PlainDesignedAttempt& attempt) { return Score(attempt); });
    }

private:
    const core::Roster& roster_;
    core::Design design_;
    std::int32_t groups_;
    std::vector<double> tolerances_;
    bool within_ = false;
    std::vector<std::vector<std::int32_t>> members_;  // roster rows of each stratum, in roster order
};

}  // namespace testing_support

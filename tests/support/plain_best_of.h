#pragma once

// The best of N attempts written out plainly, one attempt after the other,
// from the description of the run's attempts: a pool of ID texts with the
// reserved slot 0, the roster searched for the first row bearing each drawn
// ID, the texts shifted down after each take, and every ordered pair of
// groups divided one by one. The yardstick the search is held equal to.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/balance_test.h"
#include "core/extended.h"
#include "core/number_text.h"
#include "core/random_source.h"
#include "core/run_error.h"

namespace testing_support {

struct PlainRow {
    std::string id;
    std::string weight;
};

struct PlainAttempt {
    std::vector<std::uint32_t> picks;  // roster row (from 1) drawn for each placement
    std::vector<double> sums;          // every group
    std::uint32_t seedAtStart = 0;
    std::uint32_t seedAfter = 0;
};

inline PlainAttempt PlainDeal(const std::vector<PlainRow>& rows, std::int32_t groupCount, std::uint32_t seed) {
    PlainAttempt attempt;
    attempt.seedAtStart = seed;
    attempt.sums.assign(static_cast<std::size_t>(groupCount), 0.0);
    core::RandomSource random(seed);
    // Slot 0 is reserved; the others hold the ID texts and, for the picks, their rows.
    std::vector<std::string> pool{""};
    std::vector<std::uint32_t> poolRows{0};
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        pool.push_back(rows[r].id);
        poolRows.push_back(r + 1);
    }
    while (pool.size() > 1) {
        for (std::int32_t i = 0; i < groupCount && pool.size() > 1;) {
            const std::uint32_t k = random.Below(static_cast<std::uint32_t>(pool.size()));
            if (k == 0) continue;
            std::uint32_t j = 0;
            while (rows[j].id != pool[k]) ++j;
            attempt.picks.push_back(poolRows[k]);  // its texts and weight are row j's
            double& sum = attempt.sums[static_cast<std::size_t>(i)];
            sum = static_cast<double>(static_cast<core::Extended>(sum) +
                                      static_cast<core::Extended>(core::ParseInteger(rows[j].weight).value));
            pool.erase(pool.begin() + k);
            poolRows.erase(poolRows.begin() + k);
            ++i;
        }
    }
    attempt.seedAfter = random.Seed();
    return attempt;
}

// Every ordered pair in the every-pair test's order, so that the first zero
// divisor raises its error; the largest deviation over the tolerance.
inline core::Extended PlainScore(const std::vector<double>& sums, double tolerance) {
    if (sums.size() < 2) return 0;
    core::Extended largest = 0;
    for (std::size_t p = 0; p < sums.size(); ++p) {
        for (std::size_t q = 0; q < sums.size(); ++q) {
            if (q != p) largest = std::max(largest, core::PairDeviation(sums[p], sums[q]));
        }
    }
    if (std::isnan(tolerance)) return 0;
    if (tolerance > 0) return largest / static_cast<core::Extended>(tolerance);
    if (tolerance == 0 && largest == 0) return 0;
    return std::numeric_limits<core::Extended>::infinity();
}

struct PlainSearchResult {
    std::uint32_t bestIndex = 0;
    std::uint32_t bestSeed = 0;
    core::Extended bestScore = 0;
    std::vector<std::uint32_t> bestPicks;
    std::uint64_t within = 0;
    std::uint32_t seedAfter = 0;
    // When an attempt raised: its index and the error's text (and nothing else holds).
    std::optional<std::uint32_t> errorIndex;
    std::string error;
    std::vector<std::uint32_t> seeds;  // every attempt's starting seed
};

// The search as a loop over `attempts` attempts from `seed`, one after the
// other: deal(seed) deals the attempt starting there (its picks and seed
// after), score(attempt) scores it; either may raise the run's error, which
// ends the search at the seed reached.
template <class Deal, class Score>
PlainSearchResult PlainSearchLoop(std::uint32_t seed, std::uint32_t attempts, const Deal& deal, const Score& score) {
    PlainSearchResult result;
    bool found = false;
    for (std::uint32_t n = 0; n < attempts; ++n) {
        result.seeds.push_back(seed);
        const std::uint32_t start = seed;
        decltype(deal(seed)) attempt{};
        core::Extended scored;
        try {
            attempt = deal(seed);
            seed = attempt.seedAfter;
            scored = score(attempt);
        } catch (const core::RunError& error) {
            result.errorIndex = n;
            result.error = error.what();
            result.seedAfter = seed;
            return result;
        }
        if (scored <= 1) ++result.within;
        if (!found || scored < result.bestScore) {
            found = true;
            result.bestIndex = n;
            result.bestSeed = start;
            result.bestScore = scored;
            result.bestPicks = attempt.picks;
        }
    }
    result.seedAfter = seed;
    return result;
}

inline PlainSearchResult PlainSearch(const std::vector<PlainRow>& rows, std::int32_t groupCount, double tolerance,
                                     std::uint32_t seed, std::uint32_t attempts) {
    return PlainSearchLoop(
        seed, attempts, [&](std::uint32_t from) { return PlainDeal(rows, groupCount, from); },
        [&](const PlainAttempt& attempt) { return PlainScore(attempt.sums, tolerance); });
}

}  // namespace testing_support

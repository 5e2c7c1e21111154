#pragma once

// The dealing of the best-of search: attempts dealt as the grouping run deals
// them, each from the seed it starts at (used by core/best_of_search.cpp).

#include <cstdint>
#include <vector>

#include "core/attempt_score.h"
#include "core/extended.h"
#include "core/plain_dealer.h"
#include "core/search_subject.h"

namespace core {

// Deals attempts with the grouping run's own dealer (the same draws, the same
// takes from the pool, the same additions in the same order) and scores them.
class SearchDealer {
public:
    explicit SearchDealer(const SearchSubject& subject)
        : tolerance_(subject.tolerance), dealer_(*subject.roster, static_cast<std::uint32_t>(subject.groupCount)) {}

    // Deals from `seed` until the pool is empty; returns the seed after. A
    // decimal sum's overflow throws, with PlacedBeforeError() and SeedAtError() telling how far it got.
    template <WeightReading kWeights>
    std::uint32_t Deal(std::uint32_t seed) {
        return dealer_.Deal<kWeights>(seed);
    }

    // Scores the attempt just dealt; a zero divisor throws.
    Extended Score() const { return MeasureScore(dealer_.Sums(), dealer_.GroupCount(), tolerance_); }

    const std::vector<std::uint32_t>& Picks() const { return dealer_.Picks(); }
    const std::vector<double>& Sums() const { return dealer_.Sums(); }
    std::size_t PlacedBeforeError() const { return dealer_.PlacedBeforeError(); }
    std::uint32_t SeedAtError() const { return dealer_.SeedAtError(); }

private:
    double tolerance_;
    PlainDealer dealer_;
};

}  // namespace core

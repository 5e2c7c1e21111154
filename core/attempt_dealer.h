#pragma once

// The search's dealing of one attempt, plain or with a design's strata and
// measures (used by core/best_of_search.cpp).

#include <cstdint>
#include <optional>
#include <vector>

#include "core/extended.h"
#include "core/search_dealer.h"
#include "core/search_subject.h"
#include "core/stratified_dealer.h"

namespace core {

// Deals as the run with the subject's design deals: without one as the plain
// run (SearchDealer), with one as the designed run (StratifiedDealer).
class AttemptDealer {
public:
    explicit AttemptDealer(const SearchSubject& subject) : subject_(subject) {
        if (subject.design) {
            designed_.emplace(*subject.roster, *subject.design->reading, subject.weights, subject.groupCount,
                              subject.design->withinStrata);
        } else {
            plain_.emplace(subject);
        }
    }

    // Deals from `seed`; returns the seed after. A decimal sum's overflow throws RunError.
    template <WeightReading kWeights>
    std::uint32_t Deal(std::uint32_t seed) {
        if (designed_) return designed_->Deal(seed);
        return plain_->Deal<kWeights>(seed);
    }
    std::uint32_t Deal(std::uint32_t seed) {
        return subject_.weights == WeightReading::kDecimal ? Deal<WeightReading::kDecimal>(seed)
                                                           : Deal<WeightReading::kWholeNumber>(seed);
    }

    // Scores the attempt just dealt; a zero divisor throws.
    Extended Score() const { return designed_ ? designed_->Score(subject_.design->tolerances) : plain_->Score(); }

    // The roster row of each placement, in dealing order.
    std::vector<std::uint32_t> Picks() const { return designed_ ? designed_->Picks() : plain_->Picks(); }
    // The weight's group sums.
    std::vector<double> Sums() const { return designed_ ? designed_->WeightSums() : plain_->Sums(); }
    std::size_t PlacedBeforeError() const {
        return designed_ ? designed_->PlacedBeforeError() : plain_->PlacedBeforeError();
    }
    std::uint32_t SeedAtError() const { return designed_ ? designed_->SeedAtError() : plain_->SeedAtError(); }

private:
    const SearchSubject& subject_;
    std::optional<SearchDealer> plain_;
    std::optional<StratifiedDealer> designed_;
};

}  // namespace core

#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/rank_tree.h"
#include "core/rank_words.h"

namespace core {

// The draw pool of one attempt: the subjects not yet placed, in roster order.
// Slot 0 is reserved and never holds a subject; slot k (k >= 1) holds the k-th
// remaining subject, and taking it closes the gap, keeping the order.
//
// Instead of shifting the texts of the whole rest, the pool finds the k-th
// remaining subject through a tree of counts, which closes the gap by
// lowering counts: a few fixed steps per draw.
// Reset() restores a pristine copy made once: no allocation per attempt.
class DrawPool {
public:
    explicit DrawPool(std::uint32_t subjectCount) : count_(subjectCount) {
        if (TakesWholePoolsAsWords(count_)) words_.emplace(count_);
        if (count_ <= RankTree::kMaxItems) {
            tree_.emplace(count_);
        } else {
            BuildFenwick();
        }
    }

    void Reset() {
        remaining_ = count_;
        if (words_) words_->Reset();
        if (UsesTree()) {
            tree_->Reset();
        } else {
            std::memcpy(live_.data(), pristine_.data(), live_.size() * sizeof live_[0]);
        }
    }

    // Slots in the pool, the reserved one included.
    std::uint32_t Size() const { return remaining_ + 1; }

    // Removes the subject in slot k (1 <= k < Size()) and returns its roster row.
    std::uint32_t Take(std::uint32_t slot) {
        --remaining_;
        return (UsesTree() ? tree_->Take(slot) : TakeFromFenwick(slot)) + 1;
    }

    // Takes every subject left, one after the other: drawSlot(Size()) gives the
    // slot to take (1 <= slot < Size()), place(row) receives its roster row.
    // The same takes as calling Take in a loop, with the tree's top kept in
    // registers between them.
    template <class DrawSlot, class Place>
    [[gnu::always_inline]] void TakeAll(DrawSlot&& drawSlot, Place&& place) {
        const std::uint32_t remaining = remaining_;
        remaining_ = 0;
        if (UsesTree()) {
            auto rankOf = [&drawSlot](std::uint32_t left) { return drawSlot(left + 1); };
            auto placeRow = [&place](std::uint32_t item) { place(item + 1); };
            tree_->TakeAll(remaining, rankOf, placeRow);
        } else {
            for (std::uint32_t left = remaining; left > 0; --left) place(TakeFromFenwick(drawSlot(left + 1)) + 1);
        }
    }

    // Whether a whole pool of `subjectCount` can be taken by TakeAllAsWords:
    // it is small enough, and the processor has what RankWords needs.
    static bool TakesWholePoolsAsWords(std::uint32_t subjectCount) {
        return subjectCount <= RankWords::kMaxItems && ProcessorTakesWords();
    }

    // The same takes as TakeAll, by RankWords; only on a whole pool (just
    // reset) where TakesWholePoolsAsWords.
    template <class DrawSlot, class Place>
    [[gnu::always_inline, gnu::target(CORE_RANK_WORDS_TARGET)]] void TakeAllAsWords(DrawSlot&& drawSlot,
                                                                                    Place&& place) {
        remaining_ = 0;
        auto rankOf = [&drawSlot](std::uint32_t left) { return drawSlot(left + 1); };
        auto placeRow = [&place](std::uint32_t item) { place(item + 1); };
        words_->TakeAll(rankOf, placeRow);
    }

private:
    static bool ProcessorTakesWords() {
        static const bool fits = RankWords::ProcessorFits();
        return fits;
    }

    bool UsesTree() const { return tree_.has_value(); }

    // Beyond the tree's 16-bit counts: a binary (Fenwick) tree of
    // "still here" counts over positions 1..N, node i covering lowbit(i) positions.
    void BuildFenwick() {
        pristine_.resize(count_ + 1);
        pristine_[0] = 0;
        for (std::uint32_t i = 1; i <= count_; ++i) pristine_[i] = i & (0u - i);
        topBit_ = 1;
        while (topBit_ * 2 <= count_) topBit_ *= 2;
        live_ = pristine_;
    }

    std::uint32_t TakeFromFenwick(std::uint32_t rank) {
        std::uint32_t* tree = live_.data();
        std::uint32_t position = 0;
        for (std::uint32_t step = topBit_; step != 0; step >>= 1) {
            const std::uint32_t next = position + step;
            if (next <= count_ && tree[next] < rank) {
                position = next;
                rank -= tree[next];
            }
        }
        for (std::uint32_t i = position + 1; i <= count_; i += i & (0u - i)) --tree[i];
        return position;
    }

    std::uint32_t count_;
    std::uint32_t remaining_ = 0;
    std::optional<RankTree> tree_;    // when the count fits its 16-bit counts
    std::optional<RankWords> words_;  // besides, for whole pools, where the processor fits
    std::uint32_t topBit_ = 0;
    std::vector<std::uint32_t> pristine_;
    std::vector<std::uint32_t> live_;
};

}  // namespace core

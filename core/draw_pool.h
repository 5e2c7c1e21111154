#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace core {

// The draw pool of one attempt: the subjects not yet placed, in roster order.
// Slot 0 is reserved and never holds a subject; slot k (k >= 1) holds the k-th
// remaining subject, and taking it closes the gap, keeping the order.
//
// Small pools shift a plain array (a few bytes moved per take). Large pools
// keep a Fenwick tree of "still here" counts and find the k-th remaining
// subject in log2(N) steps, so an attempt costs N log N instead of N^2.
// Reset() restores a pristine copy made once: no allocation per attempt.
class DrawPool {
public:
    // Up to this many subjects, shifting beats walking a tree.
    static constexpr std::uint32_t kShiftingLimit = 128;

    explicit DrawPool(std::uint32_t subjectCount) : count_(subjectCount) {
        if (UsesShifting()) {
            pristine_.resize(count_);
            for (std::uint32_t s = 0; s < count_; ++s) pristine_[s] = s + 1;
        } else {
            // Fenwick tree over positions 1..N, all present: node i covers
            // lowbit(i) positions.
            pristine_.resize(count_ + 1);
            pristine_[0] = 0;
            for (std::uint32_t i = 1; i <= count_; ++i) pristine_[i] = i & (0u - i);
            topBit_ = 1;
            while (topBit_ * 2 <= count_) topBit_ *= 2;
        }
        live_ = pristine_;
        remaining_ = count_;
    }

    void Reset() {
        if (!live_.empty()) std::memcpy(live_.data(), pristine_.data(), live_.size() * sizeof live_[0]);
        remaining_ = count_;
    }

    // Slots in the pool, the reserved one included.
    std::uint32_t Size() const { return remaining_ + 1; }

    // Removes the subject in slot k (1 <= k < Size()) and returns its roster row.
    std::uint32_t Take(std::uint32_t slot) {
        --remaining_;
        if (UsesShifting()) {
            std::uint32_t* items = live_.data();
            const std::uint32_t row = items[slot - 1];
            std::memmove(items + slot - 1, items + slot, (remaining_ - (slot - 1)) * sizeof *items);
            return row;
        }
        return TakeFromTree(slot);
    }

private:
    bool UsesShifting() const { return count_ <= kShiftingLimit; }

    std::uint32_t TakeFromTree(std::uint32_t rank) {
        std::uint32_t* tree = live_.data();
        std::uint32_t position = 0;
        for (std::uint32_t step = topBit_; step != 0; step >>= 1) {
            const std::uint32_t next = position + step;
            if (next <= count_ && tree[next] < rank) {
                position = next;
                rank -= tree[next];
            }
        }
        const std::uint32_t row = position + 1;
        for (std::uint32_t i = row; i <= count_; i += i & (0u - i)) --tree[i];
        return row;
    }

    std::uint32_t count_;
    std::uint32_t remaining_ = 0;
    std::uint32_t topBit_ = 0;
    std::vector<std::uint32_t> pristine_;
    std::vector<std::uint32_t> live_;
};

}  // namespace core

#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/count_tree16.h"

namespace core {

// The remaining items in order, cut into blocks of up to 64: a count tree
// finds the block of the k-th item, and the block closes the gap by moving
// its tail one place down. The move always covers a whole block's worth of
// places (up to eight 16-byte moves, the block's second half being slack), so
// it takes the same steps wherever the item lies and no branch depends on the
// data; a pool of one small block moves only as many places as it holds.
class BlockedPool {
public:
    static constexpr std::uint32_t kMaxItems = CountTree16::kMaxItems;
    static constexpr std::uint32_t kBlockItems = 64;

    explicit BlockedPool(std::uint32_t count)
        : tree_(BlockSizes(count)), moves_(std::min<std::uint32_t>(kBlockItems, std::max(count, 1u) + 7) / 8) {
        pristine_.resize((count + kBlockItems - 1) / kBlockItems);
        for (std::uint32_t item = 0; item < count; ++item) {
            pristine_[item / kBlockItems].items[item % kBlockItems] = static_cast<std::uint16_t>(item);
        }
        live_ = pristine_;
    }

    void Reset() {
        tree_.Reset();
        if (!live_.empty()) std::memcpy(live_.data(), pristine_.data(), live_.size() * sizeof(Block));
    }

    // Removes the item of 1-based rank `rank` among those remaining and returns
    // its 0-based index.
    std::uint32_t Take(std::uint32_t rank) {
        const std::uint32_t block = tree_.Take(rank);
        std::uint16_t* at = live_[block].items + (rank - 1);
        const std::uint32_t item = *at;
        for (std::uint32_t move = 0; move < moves_; ++move, at += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
        }
        return item;
    }

private:
    struct alignas(64) Block {
        std::uint16_t items[2 * kBlockItems + 8] = {};
    };

    static std::vector<std::uint32_t> BlockSizes(std::uint32_t count) {
        std::vector<std::uint32_t> sizes((count + kBlockItems - 1) / kBlockItems, kBlockItems);
        if (count % kBlockItems != 0) sizes.back() = count % kBlockItems;
        return sizes;
    }

    CountTree16 tree_;
    std::uint32_t moves_;  // 16-byte moves that cover a block
    std::vector<Block> pristine_;
    std::vector<Block> live_;
};

}  // namespace core

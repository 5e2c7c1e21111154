#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core {

// Finds the leaf holding the k-th remaining item and takes one item from it,
// in ceil(log16 L) steps for L leaves. Each node holds, for each of its 16
// children, how many items remain in the children before it (an exclusive
// running count). A step compares the rank against all 16 counts at once with
// SSE2 (baseline on x86-64), descends into the last child whose count is below
// the rank, and lowers the counts after that child in the same pass, so no
// branch depends on the data.
class CountTree16 {
public:
    // Counts are 16-bit signed lanes.
    static constexpr std::uint32_t kMaxItems = 32767;

    // leafItems[i]: the items leaf i starts with; their sum is at most kMaxItems.
    explicit CountTree16(const std::vector<std::uint32_t>& leafItems) {
        const auto leaves = static_cast<std::uint32_t>(leafItems.size());
        levels_ = 0;
        while (Power16(levels_) < leaves) ++levels_;
        std::uint32_t total = 0;
        for (int level = 0; level < levels_; ++level) {
            const std::uint64_t leavesPerNode = Power16(levels_ - level);
            offsets_[level] = total;
            total += static_cast<std::uint32_t>((leaves + leavesPerNode - 1) / leavesPerNode);
        }
        pristine_.resize(total);
        for (int level = 0; level < levels_; ++level) {
            const std::uint64_t leavesPerChild = Power16(levels_ - level - 1);
            const std::uint32_t end = level + 1 < levels_ ? offsets_[level + 1] : total;
            for (std::uint32_t node = 0; node < end - offsets_[level]; ++node) {
                std::uint32_t before = 0;
                for (std::uint32_t child = 0; child < 16; ++child) {
                    pristine_[offsets_[level] + node].before[child] = static_cast<std::int16_t>(before);
                    const std::uint64_t first = (std::uint64_t{node} * 16 + child) * leavesPerChild;
                    const std::uint64_t last = std::min<std::uint64_t>(first + leavesPerChild, leaves);
                    for (std::uint64_t leaf = first; leaf < last; ++leaf) before += leafItems[leaf];
                }
            }
        }
        live_ = pristine_;
    }

    void Reset() {
        if (!live_.empty()) std::memcpy(live_.data(), pristine_.data(), live_.size() * sizeof(Node));
    }

    // Takes the item of 1-based rank `rank` among all remaining ones: returns
    // its leaf and turns `rank` into its 1-based rank within that leaf.
    std::uint32_t Take(std::uint32_t& rank) {
        std::uint32_t node = 0;
        auto remaining = static_cast<std::int16_t>(rank);
        for (int level = 0; level < levels_; ++level) {
            std::int16_t* before = live_[offsets_[level] + node].before;
            const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(before));
            const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(before + 8));
            const __m128i wanted = _mm_set1_epi16(remaining);
            const __m128i below = _mm_packs_epi16(_mm_cmpgt_epi16(wanted, low), _mm_cmpgt_epi16(wanted, high));
            // Counts never decrease along a node, so the children below the rank
            // form a run from child 0 (always included: its count is 0).
            const auto run = static_cast<std::uint32_t>(_mm_movemask_epi8(below));
            const std::uint32_t child = static_cast<std::uint32_t>(__builtin_ctz(~run)) - 1;
            remaining = static_cast<std::int16_t>(remaining - before[child]);
            const __m128i* drop = kDrops.masks[child];
            _mm_store_si128(reinterpret_cast<__m128i*>(before), _mm_sub_epi16(low, _mm_load_si128(drop)));
            _mm_store_si128(reinterpret_cast<__m128i*>(before + 8), _mm_sub_epi16(high, _mm_load_si128(drop + 1)));
            node = node * 16 + child;
        }
        rank = static_cast<std::uint32_t>(remaining);
        return node;
    }

private:
    struct alignas(32) Node {
        std::int16_t before[16];
    };

    // masks[c] has 1 in the lanes after child c: the counts that lose the item.
    struct Drops {
        alignas(16) __m128i masks[16][2];
        Drops() {
            for (int c = 0; c < 16; ++c) {
                alignas(16) std::int16_t lanes[16];
                for (int lane = 0; lane < 16; ++lane) lanes[lane] = lane > c ? 1 : 0;
                masks[c][0] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
                masks[c][1] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
            }
        }
    };
    static inline const Drops kDrops{};

    static std::uint64_t Power16(int exponent) {
        std::uint64_t value = 1;
        for (int i = 0; i < exponent; ++i) value *= 16;
        return value;
    }

    int levels_ = 0;
    std::uint32_t offsets_[8] = {};
    std::vector<Node> pristine_;
    std::vector<Node> live_;
};

}  // namespace core

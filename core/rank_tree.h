#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core {

// Finds the k-th remaining item among up to 32767 and takes it, keeping the
// order of the rest: a tree of 16-bit counts whose bottom lanes are the items
// themselves, so nothing is ever moved.
//
// Every lane holds how many items remain in the lanes before it within its
// node (an exclusive running count; a taken item's lane holds the same count
// as the next one). A step compares the rank with all lanes of a node at once
// (SSE2, baseline on x86-64), goes down the last lane whose count is below the
// rank, and lowers every other lane by one: those are exactly the lanes after
// it, so the new counts come from the compare alone and no branch or table
// load depends on the data. The top node has up to 64 lanes, so that the
// sizes of a real roster need one or two levels of 16 below it; TakeAll keeps
// it in registers, where each take's update of it is two instructions long.
class RankTree {
public:
    static constexpr std::uint32_t kMaxItems = 32767;  // counts are 16-bit signed lanes

    explicit RankTree(std::uint32_t count) {
        levels_ = 1;
        while (Power16(levels_) * kTopLanesUsed < count) ++levels_;
        const std::uint64_t perTopLane = Power16(levels_);
        topVectors_ =
            std::max<std::uint32_t>(1, static_cast<std::uint32_t>((count + perTopLane - 1) / perTopLane + 7) / 8);
        for (std::uint32_t lane = 0; lane < kTopLanes; ++lane) {
            pristineTop_[lane] = static_cast<std::int16_t>(std::min<std::uint64_t>(lane * perTopLane, count));
        }
        std::uint32_t total = 0;
        for (int level = 0; level < levels_; ++level) {
            const std::uint64_t perNode = Power16(levels_ - level);
            offsets_[level] = total;
            total += static_cast<std::uint32_t>((count + perNode - 1) / perNode);
        }
        pristine_.resize(total);
        for (int level = 0; level < levels_; ++level) {
            const std::uint64_t perNode = Power16(levels_ - level);
            const std::uint32_t end = level + 1 < levels_ ? offsets_[level + 1] : total;
            for (std::uint32_t node = 0; node < end - offsets_[level]; ++node) {
                for (std::uint32_t lane = 0; lane < 16; ++lane) {
                    const std::uint64_t first = node * perNode + lane * (perNode / 16);
                    const std::uint64_t inNode =
                        std::min<std::uint64_t>(first, count) - std::min<std::uint64_t>(node * perNode, count);
                    pristine_[offsets_[level] + node].before[lane] = static_cast<std::int16_t>(inNode);
                }
            }
        }
        live_ = pristine_;
        std::memcpy(top_, pristineTop_, sizeof top_);
        flatVectors_ = count < kFlatLanes ? count / 16 + 1 : 0;
        for (std::uint32_t lane = 0; lane < kFlatLanes; ++lane) {
            pristineFlat_[lane] =
                static_cast<std::int8_t>(std::min<std::uint32_t>(lane, count < kFlatLanes ? count : 0));
        }
    }

    void Reset() {
        if (whole_) return;  // nothing taken: a pool taken by other means leaves the tree as it was
        std::memcpy(top_, pristineTop_, sizeof top_);
        if (!live_.empty()) std::memcpy(live_.data(), pristine_.data(), live_.size() * sizeof(Node));
        whole_ = true;
    }

    // Takes the item of 1-based rank `rank` among the remaining ones and
    // returns its 0-based index.
    std::uint32_t Take(std::uint32_t rank) {
        whole_ = false;
        const __m128i wanted = _mm_set1_epi16(static_cast<std::int16_t>(rank));
        std::uint64_t below = 0;
        for (std::uint32_t v = 0; v < topVectors_; ++v) {
            __m128i* lanes = reinterpret_cast<__m128i*>(top_) + v;
            const __m128i lower = _mm_cmpgt_epi16(wanted, _mm_load_si128(lanes));
            below |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lower, lower)) & 0xFF)}
                     << (8 * v);
            // The lanes after the one taken lose the item: all drop by one,
            // and those below the rank (all -1 in `lower`) get it back.
            _mm_store_si128(lanes, _mm_sub_epi16(_mm_add_epi16(_mm_load_si128(lanes), _mm_set1_epi16(-1)), lower));
        }
        const auto lane = LastBelow(below);
        rank -= static_cast<std::uint32_t>(top_[lane]);
        return Descend(lane, rank);
    }

    // Takes `remaining` items, one after the other: rankOf(n) gives the rank
    // to take while n items remain, place(item) receives the item taken.
    template <class RankOf, class Place>
    [[gnu::always_inline]] void TakeAll(std::uint32_t remaining, RankOf& rankOf, Place& place) {
        if (whole_) {
            whole_ = false;
            switch (flatVectors_) {
                case 0: break;
                case 1: return TakeAllFlat<1>(remaining, rankOf, place);
                case 2: return TakeAllFlat<2>(remaining, rankOf, place);
                case 3: return TakeAllFlat<3>(remaining, rankOf, place);
                default: return TakeAllFlat<4>(remaining, rankOf, place);
            }
        }
        switch (topVectors_) {
            case 1: TakeAllAtWidth<1>(remaining, rankOf, place); break;
            case 2: TakeAllAtWidth<2>(remaining, rankOf, place); break;
            case 3: TakeAllAtWidth<3>(remaining, rankOf, place); break;
            case 4: TakeAllAtWidth<4>(remaining, rankOf, place); break;
            case 5: TakeAllAtWidth<5>(remaining, rankOf, place); break;
            case 6: TakeAllAtWidth<6>(remaining, rankOf, place); break;
            case 7: TakeAllAtWidth<7>(remaining, rankOf, place); break;
            default: TakeAllAtWidth<8>(remaining, rankOf, place); break;
        }
    }

private:
    static constexpr std::uint32_t kTopLanes = 64;
    // A pool of fewer items is taken whole with one 8-bit lane per item, all
    // in registers: no node in memory at all.
    static constexpr std::uint32_t kFlatLanes = 64;
    // At least one lane past the last used one holds the whole count, which no
    // rank exceeds: the lanes below a rank never fill the whole mask.
    static constexpr std::uint32_t kTopLanesUsed = kTopLanes - 1;

    struct alignas(32) Node {
        std::int16_t before[16];
    };

    // The lanes below the rank run from lane 0 (count 0) without a gap, since
    // the counts never decrease along a node; the run never fills the mask.
    [[gnu::always_inline]] static std::uint32_t LastBelow(std::uint64_t below) {
        return static_cast<std::uint32_t>(__builtin_ctzll(~below)) - 1;
    }

    // One node of 16 lanes: returns the lane taken; `rank` becomes the rank
    // within that lane. The compare marks the lanes at or above the rank
    // (all -1), which are the ones that lose the item: one addition each.
    [[gnu::always_inline]] static std::uint32_t TakeInNode(Node& node, std::uint32_t& rank) {
        const __m128i belowRank = _mm_set1_epi16(static_cast<std::int16_t>(rank - 1));
        __m128i* lanes = reinterpret_cast<__m128i*>(node.before);
        const __m128i low = _mm_load_si128(lanes);
        const __m128i high = _mm_load_si128(lanes + 1);
        const __m128i losingLow = _mm_cmpgt_epi16(low, belowRank);
        const __m128i losingHigh = _mm_cmpgt_epi16(high, belowRank);
        // The lanes below the rank run from lane 0 (count 0) without a gap;
        // bit 16 stands for a lane past the node's last.
        const auto losing =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(losingLow, losingHigh))) | 0x10000u;
        const auto lane = static_cast<std::uint32_t>(__builtin_ctz(losing)) - 1;
        rank -= static_cast<std::uint32_t>(node.before[lane]);
        _mm_store_si128(lanes, _mm_add_epi16(low, losingLow));
        _mm_store_si128(lanes + 1, _mm_add_epi16(high, losingHigh));
        return lane;
    }

    std::uint32_t Descend(std::uint32_t index, std::uint32_t& rank) {
        Node* nodes = live_.data();
        for (int level = 0; level < levels_; ++level) {
            index = index * 16 + TakeInNode(nodes[offsets_[level] + index], rank);
        }
        return index;
    }

    // In registers each lane holds its count plus the items taken so far:
    // the lanes after the one taken then keep their value and the others gain
    // one, a single subtraction of the compare's mask. No value exceeds the
    // items there were at the start.
    template <std::uint32_t kVectors, class RankOf, class Place>
    [[gnu::always_inline]] void TakeAllAtWidth(std::uint32_t remaining, RankOf& rankOf, Place& place) {
        switch (levels_) {
            case 1: return TakeAllWithTopIn<kVectors, 1>(remaining, rankOf, place);
            case 2: return TakeAllWithTopIn<kVectors, 2>(remaining, rankOf, place);
            default: return TakeAllWithTopIn<kVectors, 3>(remaining, rankOf, place);
        }
    }

    // The levels' nodes are addressed from locals, which the stores into the
    // nodes cannot be taken to change.
    template <std::uint32_t kVectors, int kLevels, class RankOf, class Place>
    [[gnu::always_inline]] void TakeAllWithTopIn(std::uint32_t remaining, RankOf& rankOf, Place& place) {
        Node* levels[kLevels];
        for (int level = 0; level < kLevels; ++level) levels[level] = live_.data() + offsets_[level];
        __m128i top[kVectors];
        for (std::uint32_t v = 0; v < kVectors; ++v)
            top[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(top_) + v);
        alignas(16) std::int16_t counts[8 * kVectors];
        std::uint32_t taken = 0;
        for (; remaining > 0; --remaining, ++taken) {
            std::uint32_t rank = rankOf(remaining);
            const __m128i wanted = _mm_set1_epi16(static_cast<std::int16_t>(rank + taken));
            std::uint64_t below = 0;
            for (std::uint32_t v = 0; v < kVectors; v += 2) {
                const __m128i lowerFirst = _mm_cmpgt_epi16(wanted, top[v]);
                top[v] = _mm_sub_epi16(top[v], lowerFirst);
                __m128i lowerSecond = _mm_setzero_si128();
                if (v + 1 < kVectors) {
                    lowerSecond = _mm_cmpgt_epi16(wanted, top[v + 1]);
                    top[v + 1] = _mm_sub_epi16(top[v + 1], lowerSecond);
                }
                below |= std::uint64_t{static_cast<std::uint32_t>(
                             _mm_movemask_epi8(_mm_packs_epi16(lowerFirst, lowerSecond)))}
                         << (8 * v);
            }
            // The lane taken and those before it gained one with the take.
            for (std::uint32_t v = 0; v < kVectors; ++v)
                _mm_store_si128(reinterpret_cast<__m128i*>(counts) + v, top[v]);
            const auto lane = LastBelow(below);
            rank -= static_cast<std::uint32_t>(counts[lane]) - (taken + 1);
            std::uint32_t index = lane;
            for (int level = 0; level < kLevels; ++level) index = index * 16 + TakeInNode(levels[level][index], rank);
            place(index);
        }
        const __m128i gained = _mm_set1_epi16(static_cast<std::int16_t>(taken));
        for (std::uint32_t v = 0; v < kVectors; ++v) {
            _mm_store_si128(reinterpret_cast<__m128i*>(top_) + v, _mm_sub_epi16(top[v], gained));
        }
    }

    // Every lane is an item and holds the items before it plus the items taken
    // so far, as the top does in TakeAllWithTopIn; the values stay below 64.
    // Leaves the tree's own counts behind: the pool is empty until Reset().
    template <std::uint32_t kVectors, class RankOf, class Place>
    [[gnu::always_inline]] void TakeAllFlat(std::uint32_t remaining, RankOf& rankOf, Place& place) {
        __m128i lanes[kVectors];
        for (std::uint32_t v = 0; v < kVectors; ++v) {
            lanes[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(pristineFlat_) + v);
        }
        for (std::uint32_t taken = 0; taken < remaining; ++taken) {
            const std::uint32_t rank = rankOf(remaining - taken);
            const __m128i wanted = _mm_set1_epi8(static_cast<char>(rank + taken));
            std::uint64_t below = 0;
            for (std::uint32_t v = 0; v < kVectors; ++v) {
                const __m128i lower = _mm_cmpgt_epi8(wanted, lanes[v]);
                lanes[v] = _mm_sub_epi8(lanes[v], lower);
                below |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(lower))} << (16 * v);
            }
            place(LastBelow(below));
        }
    }

    static std::uint64_t Power16(int exponent) {
        std::uint64_t value = 1;
        for (int i = 0; i < exponent; ++i) value *= 16;
        return value;
    }

    int levels_ = 0;                // levels of 16-lane nodes below the top
    std::uint32_t topVectors_ = 1;  // 8 lanes each
    std::uint32_t offsets_[4] = {};
    alignas(16) std::int16_t top_[kTopLanes];
    alignas(16) std::int16_t pristineTop_[kTopLanes];
    std::uint32_t flatVectors_ = 0;  // 16 lanes each; 0: too many items
    bool whole_ = true;              // nothing taken since the last reset
    alignas(16) std::int8_t pristineFlat_[kFlatLanes];
    std::vector<Node> pristine_;
    std::vector<Node> live_;
};

}  // namespace core

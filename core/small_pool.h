#pragma once

// A draw pool of fewer than 64 subjects taken whole, as DrawPool::TakeAll
// takes it, with nothing kept between attempts: the stratified dealer deals
// small strata this way, so that a design's several pools cost no more to
// start afresh than the plain run's one.

#include <emmintrin.h>

#include <cstdint>

namespace core {

inline constexpr std::uint32_t kSmallPoolMaxSubjects = 63;

// Takes `count` (< 64) subjects one after the other: drawSlot(Size()) gives
// the slot to take (1 <= slot < Size(), the reserved slot 0 counted),
// place(k) receives the 1-based place in roster order of the subject taken.
// The same takes as DrawPool's (the k-th remaining subject, the gap closed).
//
// One 8-bit lane per subject, lane i holding i plus the subjects taken so
// far that lay before it; a take compares the wanted rank plus the takes so
// far with every lane at once, and every lane below it gains one. Lanes past
// the last subject hold at least `count` and are never below a rank. kVectors
// lanes of 16: at least count / 16 + 1.
template <std::uint32_t kVectors, class DrawSlot, class Place>
[[gnu::always_inline]] inline void TakeSmallPool(std::uint32_t count, DrawSlot& drawSlot, Place& place) {
    static_assert(kVectors >= 1 && kVectors <= 4);
    __m128i lanes[kVectors];
    for (std::uint32_t v = 0; v < kVectors; ++v) {
        const char b = static_cast<char>(16 * v);
        lanes[v] = _mm_setr_epi8(b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11,
                                 b + 12, b + 13, b + 14, b + 15);
    }
    for (std::uint32_t taken = 0; taken < count; ++taken) {
        const std::uint32_t rank = drawSlot(count - taken + 1);
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(rank + taken));
        std::uint64_t below = 0;
        for (std::uint32_t v = 0; v < kVectors; ++v) {
            const __m128i lower = _mm_cmpgt_epi8(wanted, lanes[v]);
            lanes[v] = _mm_sub_epi8(lanes[v], lower);
            below |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(lower))} << (16 * v);
        }
        // The lanes below the rank run from lane 0 without a gap.
        place(static_cast<std::uint32_t>(__builtin_ctzll(~below)));
    }
}

}  // namespace core

#pragma once

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The instructions RankWords::TakeAll is built for; the functions that inline
// it carry the same target.
#define CORE_RANK_WORDS_TARGET "avx2,bmi,bmi2,popcnt"

namespace core {

// Takes every item of a whole pool of up to kMaxItems, one after the other,
// the k-th remaining one each time, keeping the order of the rest: the same
// takes as RankTree's, in fewer steps on processors with AVX2 and a PDEP in
// hardware.
//
// One bit per item says it is still there, 64 items a word. For each word a
// 16-bit lane in vector registers holds the items remaining in the words
// before it plus the items taken so far (as RankTree's top does): the lanes
// below rank + taken are the words up to the rank's word, and taking an item
// adds one to exactly those, a subtraction of the compare's mask. Their count
// (a popcount) names the word; the rank's item within the word is its
// remaining bit of that rank, which PDEP finds in one step.
class RankWords {
public:
    static constexpr std::uint32_t kMaxVectors = 8;  // 16 lanes each
    static constexpr std::uint32_t kMaxItems = kMaxVectors * 16 * 64;

    explicit RankWords(std::uint32_t count)
        : count_(count), words_((count + 63) / 64), vectors_(std::max<std::uint32_t>(1, (words_ + 15) / 16)) {
        for (std::uint32_t lane = 0; lane < 16 * kMaxVectors; ++lane) {
            pristineLanes_[lane] = static_cast<std::int16_t>(std::min<std::uint32_t>(lane * 64, count));
        }
        pristineBits_.resize(words_);
        for (std::uint32_t word = 0; word < words_; ++word) {
            const std::uint32_t items = std::min<std::uint32_t>(64, count - word * 64);
            pristineBits_[word] = items == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << items) - 1;
        }
        bits_ = pristineBits_;
    }

    // Whether this processor has the instructions, with a PDEP fast enough to
    // gain by it: AMD's processors before family 19h run it in microcode.
    static bool ProcessorFits() {
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2") ||
            !__builtin_cpu_supports("popcnt")) {
            return false;
        }
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return false;
        const bool amdDesign = ebx == 0x68747541u /* "Auth"enticAMD */ || ebx == 0x6f677948u /* "Hygo"nGenuine */;
        if (!amdDesign) return true;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
        std::uint32_t family = (eax >> 8) & 0xF;
        if (family == 0xF) family += (eax >> 20) & 0xFF;
        return family >= 0x19;
    }

    // Takes every item: rankOf(n) gives the 1-based rank to take while n items
    // remain, place(item) receives the 0-based item taken. The pool is then
    // empty until Reset().
    template <class RankOf, class Place>
    [[gnu::always_inline, gnu::target(CORE_RANK_WORDS_TARGET)]] void TakeAll(RankOf& rankOf, Place& place) {
        switch (vectors_) {
            case 1: return TakeAllAtWidth<1>(rankOf, place);
            case 2: return TakeAllAtWidth<2>(rankOf, place);
            case 3: return TakeAllAtWidth<3>(rankOf, place);
            case 4: return TakeAllAtWidth<4>(rankOf, place);
            case 5: return TakeAllAtWidth<5>(rankOf, place);
            case 6: return TakeAllAtWidth<6>(rankOf, place);
            case 7: return TakeAllAtWidth<7>(rankOf, place);
            default: return TakeAllAtWidth<8>(rankOf, place);
        }
    }

    void Reset() {
        if (words_ > 0) std::memcpy(bits_.data(), pristineBits_.data(), words_ * sizeof bits_[0]);
    }

private:
    template <std::uint32_t kVectors, class RankOf, class Place>
    [[gnu::always_inline, gnu::target(CORE_RANK_WORDS_TARGET)]] void TakeAllAtWidth(RankOf& rankOf, Place& place) {
        __m256i lanes[kVectors];
        for (std::uint32_t v = 0; v < kVectors; ++v) {
            lanes[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(pristineLanes_) + v);
        }
        alignas(32) std::int16_t counts[16 * kVectors];
        std::uint64_t* bits = bits_.data();
        const std::uint32_t count = count_;  // a local: the placements' stores cannot be taken to change it
        for (std::uint32_t taken = 0; taken < count; ++taken) {
            const std::uint32_t rank = rankOf(count - taken);
            const __m256i wanted = _mm256_set1_epi16(static_cast<std::int16_t>(rank + taken));
            std::uint32_t lanesBelow = 0;
            for (std::uint32_t v = 0; v < kVectors; v += 2) {
                const __m256i lowerFirst = _mm256_cmpgt_epi16(wanted, lanes[v]);
                lanes[v] = _mm256_sub_epi16(lanes[v], lowerFirst);
                __m256i lowerSecond = _mm256_setzero_si256();
                if (v + 1 < kVectors) {
                    lowerSecond = _mm256_cmpgt_epi16(wanted, lanes[v + 1]);
                    lanes[v + 1] = _mm256_sub_epi16(lanes[v + 1], lowerSecond);
                }
                // Only how many lanes are below counts, so the packing's order of lanes does not matter.
                lanesBelow += static_cast<std::uint32_t>(_mm_popcnt_u32(
                    static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(lowerFirst, lowerSecond)))));
            }
            for (std::uint32_t v = 0; v < kVectors; ++v) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(counts) + v, lanes[v]);
            }
            const std::uint32_t word = lanesBelow - 1;
            // The word's lane gained one with this take.
            const std::uint32_t withinWord = rank + taken + 1 - static_cast<std::uint32_t>(counts[word]);
            const std::uint64_t remaining = bits[word];
            const std::uint64_t item = _pdep_u64(std::uint64_t{1} << (withinWord - 1), remaining);
            bits[word] = remaining ^ item;
            place(word * 64 + static_cast<std::uint32_t>(_tzcnt_u64(item)));
        }
    }

    std::uint32_t count_;
    std::uint32_t words_;
    std::uint32_t vectors_;
    // Lanes past the last word hold the whole count, which no rank + taken exceeds.
    alignas(32) std::int16_t pristineLanes_[16 * kMaxVectors];
    std::vector<std::uint64_t> pristineBits_;
    std::vector<std::uint64_t> bits_;
};

}  // namespace core

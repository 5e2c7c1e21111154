#pragma once

#include <array>
#include <cstdint>

#include "core/extended.h"

namespace core {

// Counts of attempt scores in fixed bins, for where the chosen attempt stands
// among all the attempts of a search without keeping one score per attempt.
// Bin 0 holds the scores below 2^kLowestOctave (0 among them); then
// kBinsPerOctave bins of equal width per octave up to 2^kHighestOctave; the
// last bin holds everything above (+infinity among them). Bin widths are at
// most 1/kBinsPerOctave of their lower bound: about 3 %.
class ScoreHistogram {
public:
    static constexpr int kLowestOctave = -40;  // BinOf's bounds 0x1p-40 and 0x1p40
    static constexpr int kHighestOctave = 40;
    static constexpr int kBinBits = 5;
    static constexpr int kBinsPerOctave = 1 << kBinBits;
    static constexpr int kBinCount = (kHighestOctave - kLowestOctave) * kBinsPerOctave + 2;

    void Add(Extended score);
    void Merge(const ScoreHistogram& other);
    // `count` more scores in `bin` (0 .. kBinCount - 1), as a record lists them.
    void AddToBin(int bin, std::uint64_t count);
    bool operator==(const ScoreHistogram& other) const = default;

    std::uint64_t Total() const { return total_; }
    std::uint64_t CountInBin(int bin) const { return counts_[static_cast<std::size_t>(bin)]; }
    static int BinOf(Extended score);
    // The bounds of a bin: lower <= score < upper (bin 0 from 0, the last one to +infinity).
    static Extended BinLower(int bin);
    static Extended BinUpper(int bin);

    // The bin holding the score of rank ceil(fraction * Total()) (1-based, the
    // smallest first; at least rank 1) and its bounds: the median for 0.5, the
    // 1 % quantile for 0.01. Empty histogram: both bounds 0.
    struct Estimate {
        Extended lower = 0;
        Extended upper = 0;
    };
    Estimate Quantile(double fraction) const;

private:
    std::array<std::uint64_t, kBinCount> counts_{};
    std::uint64_t total_ = 0;
};

}  // namespace core

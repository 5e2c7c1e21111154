#include "core/score_histogram.h"

#include <bit>
#include <cmath>
#include <limits>

namespace core {

int ScoreHistogram::BinOf(Extended score) {
    // From the bits of the score as a double: its exponent picks the octave,
    // the top bits of its fraction the bin within it (a double keeps those
    // bits of the extended score, or rounds it up to the next bin's bound).
    const double value = static_cast<double>(score);
    if (!(value >= 0x1p-40)) return 0;  // below the first octave (and not a number)
    if (value >= 0x1p40) return kBinCount - 1;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int octave = static_cast<int>(bits >> 52) - 1023 - kLowestOctave;
    const int within = static_cast<int>((bits >> (52 - kBinBits)) & (kBinsPerOctave - 1));
    return 1 + octave * kBinsPerOctave + within;
}

Extended ScoreHistogram::BinLower(int bin) {
    if (bin <= 0) return 0;
    if (bin >= kBinCount - 1) return std::ldexp(1.0L, kHighestOctave);
    const int octave = (bin - 1) / kBinsPerOctave;
    const int within = (bin - 1) % kBinsPerOctave;
    return std::ldexp(1.0L + static_cast<Extended>(within) / kBinsPerOctave, octave + kLowestOctave);
}

Extended ScoreHistogram::BinUpper(int bin) {
    if (bin >= kBinCount - 1) return std::numeric_limits<Extended>::infinity();
    return BinLower(bin + 1);
}

void ScoreHistogram::Add(Extended score) {
    ++counts_[static_cast<std::size_t>(BinOf(score))];
    ++total_;
}

void ScoreHistogram::AddToBin(int bin, std::uint64_t count) {
    counts_.at(static_cast<std::size_t>(bin)) += count;
    total_ += count;
}

void ScoreHistogram::Merge(const ScoreHistogram& other) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    total_ += other.total_;
}

ScoreHistogram::Estimate ScoreHistogram::Quantile(double fraction) const {
    if (total_ == 0) return {};
    auto rank = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(total_)));
    if (rank < 1) rank = 1;
    if (rank > total_) rank = total_;
    std::uint64_t seen = 0;
    for (int bin = 0; bin < kBinCount; ++bin) {
        seen += counts_[static_cast<std::size_t>(bin)];
        if (seen >= rank) return {BinLower(bin), BinUpper(bin)};
    }
    return {BinLower(kBinCount - 1), BinUpper(kBinCount - 1)};
}

}  // namespace core

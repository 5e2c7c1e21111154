#include "core/score_histogram.h"

#include <cmath>
#include <limits>

namespace core {

int ScoreHistogram::BinOf(Extended score) {
    if (!(score >= std::ldexp(1.0L, kLowestOctave))) return 0;  // below the first octave (and not a number)
    if (score >= std::ldexp(1.0L, kHighestOctave)) return kBinCount - 1;
    int exponent = 0;
    const Extended fraction = std::frexp(score, &exponent);  // score = fraction * 2^exponent, 0.5 <= fraction < 1
    const int octave = exponent - 1 - kLowestOctave;
    int within = static_cast<int>((fraction * 2 - 1) * kBinsPerOctave);
    if (within >= kBinsPerOctave) within = kBinsPerOctave - 1;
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

/*
 * Both functions share one generator, built on first use, its seed persisting between calls.
 */
#include "core/random_source.h"

namespace core {

RandomSource& ProcessRandom() {
    static RandomSource source{0};
    return source;
}

std::uint32_t RandomBelow(std::uint32_t n) { return ProcessRandom().Below(n); }

}  // namespace core

#pragma once

#include <array>

#include "core/extended.h"

namespace core {

// ParseReal scales by at most three table entries: 10^s = small[s mod 32]
// * medium[(s div 32) mod 16] * large[s div 512], each product rounded.
struct PowersOfTen {
    static constexpr int kScaleLimit = 5120;  // |scale| >= this is not looked up

    static const std::array<Extended, 32> small;   // 10^0 .. 10^31
    static const std::array<Extended, 16> medium;  // 10^(32k), k = 0 .. 15 (entry 0 unused)
    static const std::array<Extended, 10> large;   // 10^(512k), k = 0 .. 9 (entry 0 unused)
};

}  // namespace core

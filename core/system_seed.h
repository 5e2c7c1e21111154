#pragma once

#include <cstdint>
#include <optional>

namespace core {

// A fresh 32-bit value from the operating system's random source
// (getrandom(2)), or nothing when the system gives none.
std::optional<std::uint32_t> SystemSeed();

}  // namespace core

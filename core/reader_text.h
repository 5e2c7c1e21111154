#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace core::detail {

// Both readers see a text only up to its first zero byte.
inline std::string_view UpToZeroByte(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Positions are 32-bit; a text too long for them is read only as far as they
// reach (the window's boxes hold far less).
inline std::string_view WithinPositionRange(std::string_view text) {
    constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max() - 2;
    return text.size() > kMaxLength ? text.substr(0, kMaxLength) : text;
}

// 1-based position of the byte at index i, or length + 1 for i == length.
inline std::int32_t PositionOf(std::size_t index) { return static_cast<std::int32_t>(index + 1); }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace core::detail

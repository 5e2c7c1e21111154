#pragma once

#include <cstdint>

// The largest total and group count the boxes accept when they are left. A
// roster of this many subjects and three result rows per group stay well
// inside what the grids hold and lay out at once; a larger value is refused
// with a message and leaves the grid as it was.
inline constexpr std::int32_t kMaxSubjects = 10000;
inline constexpr std::int32_t kMaxGroups = 10000;

inline constexpr const char* kMsgTotalTooLarge = "总数不能超过10000!";
inline constexpr const char* kMsgGroupCountTooLarge = "分组数不能超过10000!";

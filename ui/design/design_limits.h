#pragma once

#include <cstddef>

// The most columns a design holds after 编号 and 体重, as its file holds them
// (a lab's design has a handful); the dialog's 添加列 stops there.
inline constexpr std::size_t kMaxDesignColumnsShown = 64;

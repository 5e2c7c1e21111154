#pragma once

// Timing helpers for the benchmark programs that print their own figures.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Keeps the compiler from dropping a result nobody reads.
template <typename T>
void KeepAlive(T&& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

inline double Milliseconds(const std::function<void()>& action) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench

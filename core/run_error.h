#pragma once

#include <stdexcept>

namespace core {

// A run-time error that ends the handler in which it arises. what() is the
// platform's English text without the trailing full stop, one of:
// "Floating point overflow", "Floating point division by zero",
// "Invalid floating point operation", "Range check error", "Out of memory".
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kFloatDivideByZero = "Floating point division by zero";
inline constexpr const char* kInvalidFloatOperation = "Invalid floating point operation";
inline constexpr const char* kRangeCheckError = "Range check error";
inline constexpr const char* kOutOfMemory = "Out of memory";

}  // namespace core

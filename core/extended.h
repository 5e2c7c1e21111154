#pragma once

#include <cfloat>

namespace core {

// The readers and the balance test compute in the 80-bit extended format:
// 64-bit significand, 15-bit exponent, every operation rounded to nearest, ties
// to even. On x86-64 with GCC or Clang, long double is exactly that format and
// the x87 unit rounds each operation to it; refuse to build anywhere else rather
// than silently computing different results.
static_assert(LDBL_MANT_DIG == 64, "long double must have a 64-bit significand");
static_assert(LDBL_MAX_EXP == 16384, "long double must have the 15-bit extended exponent");

using Extended = long double;

}  // namespace core

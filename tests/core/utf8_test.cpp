#include <gtest/gtest.h>

#include <string_view>

#include "core/utf8.h"

namespace {

TEST(IsValidUtf8, RefusesOverlongSurrogatesAndBeyondUnicode) {
    EXPECT_TRUE(core::IsValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
    EXPECT_FALSE(core::IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(core::IsValidUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(core::IsValidUtf8("\xE0\x80\xAF"));      // overlong "/"
    EXPECT_FALSE(core::IsValidUtf8("\xED\xA0\x80"));      // surrogate D800
    EXPECT_FALSE(core::IsValidUtf8("abcdefgh\x80"));      // after a fast ASCII run
    EXPECT_TRUE(core::IsValidUtf8("abcdefghijklmnop编"));
}

}  // namespace

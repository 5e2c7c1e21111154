#include <gtest/gtest.h>

#include <cstddef>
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

// The character at the start of a text, as the record's printable texts walk
// it, and the start of one that the end of a file cuts short.
TEST(Utf8Characters, LengthsAndCharactersCutByTheEnd) {
    const struct {
        std::string_view text;
        std::size_t bytes;  // Utf8CharacterBytes(text, 0)
        bool cut;           // IsCutUtf8Character(text)
    } cases[] = {
        {"a", 1, false},
        {"\xC3\xA9", 2, false},          // é
        {"\xE7\xBC\x96", 3, false},      // 编
        {"\xF0\x9F\x91\x8D", 4, false},  // 👍
        {"\xE7\xBC", 0, true},
        {"\xE7", 0, true},
        {"\xF0\x9F\x91", 0, true},
        {"\xE7\x41", 0, false},          // broken by a letter, not by the end
        {"\xE0\x80", 0, false},          // an overlong form, whatever follows
        {"\xED\xA0", 0, false},          // a surrogate
        {"\xF4\x90", 0, false},          // beyond U+10FFFF
        {"\x80\x80", 0, false},          // no lead
        {"\xE7\xBC\x96\xE7", 3, false},  // a whole character first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::Utf8CharacterBytes(c.text, 0), c.bytes) << c.text;
        EXPECT_EQ(core::IsCutUtf8Character(c.text), c.cut) << c.text;
    }
}

}  // namespace

/*
 * Checks the byte-level text helpers: trimming and blankness, which must agree with each other,
 * exact comparison, and integer formatting over the 32-bit range.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.h"

namespace {

TEST(TrimBlanks, RemovesBytesUpToSpaceAtBothEndsOnly) {
    struct Case {
        std::string text, trimmed;
    };
    const Case cases[] = {
        {"  ab ", "ab"},
        {"a b", "a b"},
        {"\t", ""},
        {"", ""},
        {" \x01\x1f\r\n", ""},
        {"\tx\ty\t", "x\ty"},
        {" \xE7\xBC\x96 ", "\xE7\xBC\x96"},  // 编: bytes above 128 are never blanks
        {" \xB1\xE0 ", "\xB1\xE0"},          // the same character in a double-byte code
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
        // A text is blank exactly when trimming leaves nothing, so the empty text counts as blank
        // too.
        EXPECT_EQ(core::IsBlank(c.text), c.trimmed.empty()) << '"' << c.text << '"';
    }
}

TEST(TextsEqual, ComparesEveryByte) {
    EXPECT_FALSE(core::TextsEqual("A1", "a1"));
    EXPECT_FALSE(core::TextsEqual("A1", "A1 "));
    EXPECT_FALSE(core::TextsEqual("", " "));
    EXPECT_TRUE(core::TextsEqual("", ""));
    // The literals are split because a hex escape would otherwise take the following 1 as another
    // digit.
    EXPECT_TRUE(
        core::TextsEqual("\xE7\xBC\x96"
                         "1",
                         "\xE7\xBC\x96"
                         "1"));
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the zero; a plain C string would end there and both would
    // read as "a".
    EXPECT_FALSE(core::TextsEqual("a\0b"s, "a\0c"s));
}

TEST(FormatInteger, PlainDecimalDigits) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    // The minimum is written as a subtraction because 2147483648 does not fit in a 32-bit int.
    const Case cases[] = {
        {1, "1"},   {100001, "100001"},         {0, "0"},
        {-5, "-5"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::FormatInteger(c.value), c.text);
}

}  // namespace

/*
 * Checks that wrapping splits text into lines that fit a width without losing a byte, and that it
 * gives no value when the allowed number of lines is too few. FixedMeasure supplies the character
 * widths, so the expected breaks do not depend on an installed font.
 */
#include "labels/text_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "fixed_measure.h"

namespace {

// Puts nothing between the lines, so a blank or line break dropped by the wrapping shows as a
// difference.
std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(TextWrap, EveryLineFitsAndTheLinesTogetherAreTheTextByteForByte) {
    const FixedMeasure measure;
    // 10 points: an ASCII character is 2 mm, a Chinese one 4 mm; lines of 20 mm.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fits in one line", "A01", {"A01"}},
        {"broken at blanks", "low dose group", {"low dose ", "group"}},
        {"Chinese broken between characters", "溶媒对照低剂量组", {"溶媒对照低", "剂量组"}},
        {"a word wider than a line split between characters", "ABCDEFGHIJKLMN", {"ABCDEFGHIJ", "KLMN"}},
        {"a forced line break kept at its line's end", "A\nB", {"A\n", "B"}},
        {"a combining accent stays with its letter", "eeeeeeeee\xCC\x81x", {"eeeeeeee", "e\xCC\x81x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = labels::WrapText(c.text, 20, 10, false, 10, measure);
        // Stops here on an empty result, because the checks below dereference it.
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines);
        EXPECT_EQ(Joined(*lines), c.text);
        // Blanks at a break stay in the line but may hang over its edge, so they are left out of
        // the measured width.
        for (const std::string& line : *lines) EXPECT_LE(measure.Width(WithoutTrailingBlanks(line), 10, false), 20);
    }
}

TEST(TextWrap, TextNeedingMoreLinesThanAllowedIsRefusedNotCut) {
    const FixedMeasure measure;
    // Ten letters of 2 mm fill a line: 21 need a third line and are refused, while 20 fill two
    // exactly.
    EXPECT_FALSE(labels::WrapText("ABCDEFGHIJKLMNOPQRSTU", 20, 10, false, 2, measure).has_value());
    EXPECT_TRUE(labels::WrapText("ABCDEFGHIJKLMNOPQRST", 20, 10, false, 2, measure).has_value());
    // The longest text a roster cell holds, one unbreakable word, is refused too.
    EXPECT_FALSE(labels::WrapText(std::string(32767, 'x'), 20, 10, false, 5, measure).has_value());
    EXPECT_FALSE(labels::WrapText("A", 20, 10, false, 0, measure).has_value());
}

}  // namespace

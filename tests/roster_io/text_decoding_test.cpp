#include <gtest/gtest.h>

#include <string>

#include "roster_io/errors.h"
#include "roster_io/text_decoding.h"

namespace {

using roster_io::DecodeText;
using roster_io::Encoding;
using roster_io::ReadError;
using roster_io::ReadErrorCode;

TEST(DecodeText, RecognisesEachEncodingAndGivesUtf8) {
    struct Case { const char* name; std::string bytes; std::string text; Encoding encoding; };
    const Case cases[] = {
        {"ascii", "A1\t20\r\n", "A1\t20\r\n", Encoding::kUtf8},
        {"empty", "", "", Encoding::kUtf8},
        {"utf-8", "编号,体重\n", "编号,体重\n", Encoding::kUtf8},
        {"utf-8 with mark", "\xEF\xBB\xBF编号", "编号", Encoding::kUtf8WithBom},
        {"mark only", "\xEF\xBB\xBF", "", Encoding::kUtf8WithBom},
        // 编号,体重 as a Chinese spreadsheet saves it
        {"gb18030", "\xB1\xE0\xBA\xC5,\xCC\xE5\xD6\xD8\r\n", "编号,体重\r\n", Encoding::kGb18030},
        // a four-byte GB18030 sequence: the yen sign U+00A5
        {"gb18030 four bytes", "\x81\x30\x84\x36", "\xC2\xA5", Encoding::kGb18030},
        {"utf-16le", std::string("\xFF\xFE" "A\0" "1\0" "\t\0" "\x16\x4F", 10), "A1\t伖",
         Encoding::kUtf16Le},
        {"utf-16be", std::string("\xFE\xFF\0A\0\n", 6), "A\n", Encoding::kUtf16Be},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    }
}

TEST(DecodeText, TextOfNoEncodingNamesTheLineOfTheFirstBadByte) {
    struct Case { const char* name; std::string bytes; std::int64_t line; };
    const Case cases[] = {
        // 0x80 and 0xFF begin no GB18030 character
        {"0x80 on line 3", "a\r\nb\n\x80", 3},
        {"0xFF after lone CRs", "a\rb\rc\xFF", 3},
        {"cut GB18030 character", "ok\n\xB1", 2},
        {"broken UTF-8 after its mark", "\xEF\xBB\xBFx\ny\n\xE7\xBC", 3},
        {"odd UTF-16 length", std::string("\xFF\xFE" "A\0\n\0" "B", 7), 2},
        {"lone UTF-16 surrogate", std::string("\xFF\xFE" "A\0\n\0\x00\xD8" "B\0", 10), 2},
    };
    for (const auto& c : cases) {
        try {
            DecodeText(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.code(), ReadErrorCode::kUnknownEncoding) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(std::string(e.what()), "第" + std::to_string(c.line) +
                                                 "行：无法识别文字编码（既不是UTF-8也不是GB18030）")
                << c.name;
        }
    }
}

TEST(IsValidUtf8, RefusesOverlongSurrogatesAndBeyondUnicode) {
    EXPECT_TRUE(roster_io::IsValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
    EXPECT_FALSE(roster_io::IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(roster_io::IsValidUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(roster_io::IsValidUtf8("\xE0\x80\xAF"));      // overlong "/"
    EXPECT_FALSE(roster_io::IsValidUtf8("\xED\xA0\x80"));      // surrogate D800
    EXPECT_FALSE(roster_io::IsValidUtf8("abcdefgh\x80"));      // after a fast ASCII run
    EXPECT_TRUE(roster_io::IsValidUtf8("abcdefghijklmnop编"));
}

}  // namespace

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "core/utf8.h"
#include "roster_io/errors.h"
#include "roster_io/text_decoding.h"

namespace {

using roster_io::DecodeText;
using roster_io::Encoding;
using roster_io::ReadError;
using roster_io::ReadErrorCode;

TEST(DecodeText, RecognisesEachEncodingAndGivesUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        Encoding encoding;
    };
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
        {"utf-16le",
         std::string("\xFF\xFE"
                     "A\0"
                     "1\0"
                     "\t\0"
                     "\x16\x4F",
                     10),
         "A1\t伖", Encoding::kUtf16Le},
        {"utf-16be", std::string("\xFE\xFF\0A\0\n", 6), "A\n", Encoding::kUtf16Be},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    }
}

TEST(DecodeText, TextOfNoEncodingNamesTheLineAndByteOfTheFirstBadByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t line;
        std::int64_t byte;
    };
    const Case cases[] = {
        // 0x80 and 0xFF begin no GB18030 character
        {"0x80 on line 3", "a\r\nb\n\x80", 3, 1},
        {"0xFF after lone CRs", "a\rb\rc\xFF", 3, 2},
        {"cut GB18030 character", "ok\n\xB1", 2, 1},
        {"odd UTF-16 length",
         std::string("\xFF\xFE"
                     "A\0\n\0"
                     "B",
                     7),
         2, 1},
        {"lone UTF-16 surrogate",
         std::string("\xFF\xFE"
                     "A\0\n\0\x00\xD8"
                     "B\0",
                     10),
         2, 1},
    };
    for (const auto& c : cases) {
        try {
            DecodeText(c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.code(), ReadErrorCode::kUnknownEncoding) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(std::string(e.what()), "第" + std::to_string(c.line) + "行第" + std::to_string(c.byte) +
                                                 "个字节：无法识别文字编码（既不是UTF-8也不是GB18030）")
                << c.name;
        }
    }
}

// GB18030 as Chinese spreadsheets save rosters: read, whatever the IDs.
TEST(DecodeText, ReadsGenuineGb18030Rosters) {
    auto gb = [](const char* utf8) {
        const std::string text(utf8);
        std::string out;
        // The roster as a Chinese spreadsheet saves it.
        iconv_t cd = iconv_open("GB18030", "UTF-8");
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        out.resize(text.size() * 2 + 4);
        char* o = out.data();
        std::size_t oLeft = out.size();
        EXPECT_NE(iconv(cd, &in, &inLeft, &o, &oLeft), static_cast<std::size_t>(-1)) << utf8;
        iconv_close(cd);
        out.resize(out.size() - oLeft);
        return out;
    };
    const char* rosters[] = {
        "编号,体重\r\n大鼠1,250\r\n大鼠2,262\r\n",
        "编号,性别,体重\r\n大鼠1,雌,250\r\n大鼠2,雄,262\r\n小鼠3,雌,24.5\r\n",
        "动物编号\t体重（g）\r\n对照组-1\t20.5\r\n给药组-1\t21.0\r\n",
        // names with characters outside GB2312 (堃, 喆) among everyday ones
        "编号,体重\r\n张堃,20\r\n李喆,21\r\n王芳,22\r\n",
        // IDs whose bytes happen to form UTF-8 (始 = CA BC is U+02BC), under a heading that does not
        "编号,体重\r\n始1,20\r\n始2,21\r\n始3,22\r\n始4,23\r\n始5,24\r\n",
        // Greek and full-width forms of GB2312's symbol rows, a four-byte code (€)
        "编号,体重（μg）\r\nＡ１,20\r\n€2,21\r\n",
    };
    for (const char* roster : rosters) {
        const std::string bytes = gb(roster);
        ASSERT_FALSE(core::IsValidUtf8(bytes)) << roster;
        const auto decoded = DecodeText(bytes);
        EXPECT_EQ(decoded.text, roster);
        EXPECT_EQ(decoded.encoding, Encoding::kGb18030) << roster;
    }
}

// Bytes that GB18030 would decode in full, into mojibake: refused, naming the
// first byte that breaks UTF-8 (or the code's first implausible character).
TEST(DecodeText, RefusesWhatWouldReadAsMojibakeNamingTheFirstBadByte) {
    struct Case {
        const char* name;
        std::string bytes;
        ReadErrorCode code;
        std::int64_t line;
        std::int64_t byte;
    };
    const Case cases[] = {
        // read as 缂栧彿,浣撻噸 / 澶ч紶1 ... 佸皬榧燘 before
        {"UTF-8 with one stray byte", "编号,体重\r\n大鼠1,20\r\n大鼠2,21\r\n\x81小鼠B,22\r\n雌A,23\r\n",
         ReadErrorCode::kDamagedUtf8, 4, 1},
        // read as ... 澶ч before
        {"UTF-8 cut in the last character", "编号,体重\r\n大鼠1,250\r\n大\xE9", ReadErrorCode::kDamagedUtf8, 3, 4},
        {"UTF-8 cut after two bytes of three", "a,1\r\n大\xE9\xBC", ReadErrorCode::kDamagedUtf8, 2, 4},
        // GB18030 fails only on line 3: the fault is the stray byte on line 2
        {"stray byte before a later GB18030 failure", "编号,体重\r\n\x81小鼠B,22\r\n雌,23\r\n",
         ReadErrorCode::kDamagedUtf8, 2, 1},
        {"broken UTF-8 after its mark", "\xEF\xBB\xBFx\ny\n\xE7\xBC", ReadErrorCode::kDamagedUtf8, 3, 1},
        // Latin-1: M黮ler as GB18030
        {"Latin-1 Müller", "ID,weight\r\nM\xFCller,20\r\n", ReadErrorCode::kUnknownEncoding, 2, 2},
        // GB18030 stops at é on line 3; the first fault is ü on line 2
        {"Latin-1 Müller and José", "Name,Gewicht\r\nM\xFCller,20\r\nJos\xE9,30\r\n", ReadErrorCode::kUnknownEncoding,
         2, 2},
        // GB18030 that breaks on line 3: named there, not where UTF-8 first broke
        {"GB18030 with a bad byte",
         "\xB1\xE0\xBA\xC5,\xCC\xE5\xD6\xD8\r\n\xB4\xF3\xCA\xF3"
         "1,20\r\nA2,\xFF\r\n",
         ReadErrorCode::kUnknownEncoding, 3, 4},
        {"private-use area", "A1,\xAA\xA1\r\n", ReadErrorCode::kUnknownEncoding, 1, 4},
        {"C1 control", "A1,\x81\x30\x81\x30\r\n", ReadErrorCode::kUnknownEncoding, 1, 4},
        {"noncharacter U+FFFF", "A1,\x84\x31\xA4\x39\r\n", ReadErrorCode::kUnknownEncoding, 1, 4},
    };
    for (const auto& c : cases) {
        try {
            const auto decoded = DecodeText(c.bytes);
            ADD_FAILURE() << c.name << ": read as " << decoded.text;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_EQ(e.column(), c.byte) << c.name;
            const std::string at = "第" + std::to_string(c.line) + "行第" + std::to_string(c.byte) + "个字节：";
            EXPECT_EQ(std::string(e.what()),
                      at + (c.code == ReadErrorCode::kDamagedUtf8 ? "UTF-8编码有误（文件可能已损坏或不完整）"
                                                                  : "无法识别文字编码（既不是UTF-8也不是GB18030）"))
                << c.name;
        }
    }
}

}  // namespace

// Texts that are not JSON, or not JSON as the record needs it, are refused
// with the byte where reading stopped; JSON that is no record is named as such.

#include <gtest/gtest.h>

#include <string>

#include "record_fixture.h"
#include "run_record/record_file.h"

namespace {

using record_testing::Refusal;

std::string SyntaxAt(std::size_t position) {
    return "文件不是完整的JSON文本（第" + std::to_string(position) + "字节处出错），可能被截断或改动过。";
}

const std::string kNoFormat = "文件不是本程序的分组记录（没有格式名）。";

TEST(RecordSyntax, NotJsonRefusedWithThePositionOfTheFault) {
    struct Case {
        std::string text;
        std::size_t position;
    };
    const Case cases[] = {
        {"[1,]", 4},
        {"[1 2]", 4},
        {"{\"a\" 1}", 6},
        {"{\"a\": 1,}", 9},
        {"[01]", 3},  // no leading zeros
        {"[1.]", 4},
        {"[-]", 3},
        {"[1e]", 4},
        {"[+1]", 2},
        {"[tru]", 5},
        {"[\"a]", 5},       // ends inside the string
        {"[\"a\tb\"]", 4},  // a raw control byte
        {"[\"\\x\"]", 3},
        {"[\"\xC3\"]", 3},          // a cut sequence
        {"[\"\xC0\xAF\"]", 3},      // an overlong form
        {"[\"\xED\xA0\x80\"]", 3},  // an encoded surrogate
        {"[1] x", 5},
        {"nul", 4},
        {std::string(33, '[') + std::string(33, ']'), 33},  // nested too deep
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), SyntaxAt(c.position)) << c.text;
}

TEST(RecordSyntax, JsonThatIsNoRecord) {
    // A lone low surrogate is grammatical JSON; in a record it would come back
    // as bytes that are not UTF-8, which the writer never escapes so.
    for (const char* text :
         {"[]", "{}", "null", "\"format\"", "{\"a\": [\"\xE9\xBC\xA0\", \"\\ud83d\\udc00\"]}", "[\"\\udc00\"]"}) {
        EXPECT_EQ(Refusal(text), kNoFormat) << text;
    }
    EXPECT_EQ(Refusal(std::string(32, '[') + std::string(32, ']')), kNoFormat);  // as deep as allowed
}

// Texts from the file are quoted as the record's text shows them, so that the
// message stays valid UTF-8 on one line.
TEST(RecordSyntax, TextsQuotedInARefusalStayVisibleUtf8) {
    const auto record = record_testing::RecordOfRun({"0.\xDF"
                                                     "5",
                                                     "0", "1"},
                                                    core::MemoryRoster());
    std::string edited = run_record::SaveRecord(record);
    const std::string value = "\"hex\": \"302edf35\"}, \"value\": \"0\"}";
    ASSERT_NE(edited.find(value), std::string::npos) << edited;
    edited.replace(edited.find(value), value.size(), "\"hex\": \"302edf35\"}, \"value\": \"1\"}");
    EXPECT_EQ(Refusal(edited), "记录中的误差值与误差文字“0.\\xDF5”不符。");
    EXPECT_EQ(Refusal("{\"format\": \"a\\nb\"}"), "文件不是本程序的分组记录（格式名为“a␊b”）。");
}

TEST(RecordSyntax, ADuplicatedMemberIsNamed) {
    const auto record = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    std::string text = run_record::SaveRecord(record);
    const std::string row = "{\"row\": 1, ";
    text.replace(text.find(row), row.size(), "{\"row\": 1, \"row\": 1, ");
    EXPECT_EQ(Refusal(text), "记录中“roster[0].row”项出现了不止一次。");
}

}  // namespace

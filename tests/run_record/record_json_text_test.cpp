// The record's typed texts as JSON strings: byte for byte the form every
// record has been saved in, so that a record written again hashes the same.

#include <gtest/gtest.h>

#include <string>

#include "run_record/json_text.h"

namespace {

TEST(RecordJsonText, EscapesOnlyQuotesBackslashesAndControlBytes) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"S1234", "\"S1234\""},
        {"大鼠-1", "\"大鼠-1\""},
        {"\"", "\"\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"\"quoted\" at both ends\\", "\"\\\"quoted\\\" at both ends\\\\\""},
        {"tab\there", "\"tab\\u0009here\""},
        {std::string("\x01\x1f\n", 3), "\"\\u0001\\u001f\\u000a\""},
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
        {"\x7f is kept", "\"\x7f is kept\""},
        {"雄\"日\\", "\"雄\\\"日\\\\\""},
    };
    for (const Case& c : cases) {
        std::string out = "prefix ";
        run_record::detail::AppendJsonText(out, c.text);
        EXPECT_EQ(out, "prefix " + c.written) << c.written;
    }
    // Bytes that are not UTF-8 go as their hex digits.
    std::string out;
    run_record::detail::AppendJsonText(out, std::string("\xff\x41", 2));
    EXPECT_EQ(out, "{\"hex\": \"ff41\"}");
}

TEST(RecordJsonText, NumbersAreTheirDecimalDigits) {
    std::string out;
    run_record::detail::JsonWriter w{out};
    w.Number(0).Raw(" ").Number(-2147483647 - 1).Raw(" ").Number(std::size_t{18446744073709551615u}).Raw(" ");
    w.Number(std::int64_t{-9223372036854775807 - 1}).Raw(" ").Number(std::uint32_t{4294967295u});
    EXPECT_EQ(out, "0 -2147483648 18446744073709551615 -9223372036854775808 4294967295");
}

}  // namespace

// A record opened from exactly the text this program saves skips reading its
// figures back; every other form is still read and checked in full.

#include <gtest/gtest.h>

#include <string>

#include "run_record/record_file.h"
#include "tests/run_record/record_fixture.h"

namespace {

using record_testing::kSha256;

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    return hex;
}

// The saved text with its digest replaced by that of the text as it now stands.
std::string Resealed(std::string text, const std::string& oldDigest) {
    const std::string member = ",\n\t\"contentSha256\": \"" + oldDigest + "\"";
    const auto at = text.find(member);
    EXPECT_NE(at, std::string::npos);
    std::string unsealed = text;
    unsealed.erase(at, member.size());
    text.replace(at, member.size(), ",\n\t\"contentSha256\": \"" + Hex(kSha256(unsealed)) + "\"");
    return text;
}

TEST(RecordWrittenForm, FiguresEditedInTheSavedLayoutAndResealedAreRefused) {
    const auto record = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    std::string text = run_record::SaveRecord(record);
    const auto sum = text.find("\"sum\": \"", text.find("\"figures\""));
    ASSERT_NE(sum, std::string::npos);
    const auto digit = sum + 8;
    text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
    try {
        run_record::ParseRecord(Resealed(text, record.contentSha256), kSha256);
        FAIL() << "an edited figure was accepted";
    } catch (const run_record::RecordError& error) {
        EXPECT_STREQ(error.what(), "记录中的统计数字与分组不符：“figures”项被改动过。");
    }
}

TEST(RecordWrittenForm, ARecordLaidOutOtherwiseOpensToTheSameRecord) {
    const auto record = record_testing::RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const std::string saved = run_record::SaveRecord(record);
    for (const std::string& variant : {std::string(" ") + saved, saved.substr(0, saved.size() - 1) + "\r\n\t\n"}) {
        EXPECT_EQ(run_record::SaveRecord(run_record::ParseRecord(variant, kSha256)), saved);
    }
    std::string spaced = saved;
    spaced.replace(spaced.find("\"figures\": {"), 12, "\"figures\":  {");
    EXPECT_EQ(run_record::SaveRecord(run_record::ParseRecord(spaced, kSha256)), saved);
}

}  // namespace

// Records saved in format version 2 before designs were kept: they read,
// verify and write back byte for byte whatever the program learns later.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "record_fixture.h"
#include "run_record/record_file.h"
#include "run_record/verify_record.h"

namespace {

std::string ReadFormat2Fixture(const std::string& name) {
    std::ifstream in(std::string(RECORD_FORMAT2_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordFormat2, SavedRecordsStillReadAndVerify) {
    for (const char* name : {"mice-decimal.json", "mice-whole-every-pair.json", "awkward-whole.json"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFormat2Fixture(name);
        ASSERT_FALSE(text.empty());
        const run_record::RunRecord record = run_record::ParseRecord(text, record_testing::kSha256);
        EXPECT_EQ(record.formatVersion, 2);
        EXPECT_EQ(run_record::SaveRecord(record), text);
        const run_record::Verification verification = run_record::VerifyRecord(record);
        EXPECT_TRUE(verification.matches) << verification.line;
    }
}

}  // namespace

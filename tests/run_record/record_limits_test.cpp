// Records at the limits of what a run can produce are read back and verify;
// records forged with care (every digest and figure recomputed) that no run
// could have produced are refused, saying why.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "record_fixture.h"
#include "run_record/record_file.h"
#include "run_record/record_limits.h"
#include "run_record/verify_record.h"
#include "tests/support/made_records.h"

namespace {

using record_testing::kSha256;
using record_testing::RecordOfRun;

std::string Refusal(const run_record::RunRecord& record) {
    try {
        run_record::ParseRecord(run_record::SaveRecord(record), kSha256);
        return "accepted";
    } catch (const run_record::RecordError& e) {
        return e.what();
    }
}

// Every text as long as a box or cell holds, of control characters, which
// the file writes six bytes each: the largest record of its subjects.
TEST(RecordLimits, ARecordOfTheLongestTextsIsReadBackAndVerifies) {
    const std::string fill(run_record::kMaxRecordTextChars - 1, '\x01');
    std::vector<core::RosterRow> subjects;
    for (int s = 1; s <= 6; ++s)
        subjects.push_back({std::to_string(s) + fill, std::to_string(180 + 10 * s) + fill.substr(2)});
    const core::MemoryRoster roster(std::move(subjects));
    const auto record = RecordOfRun({"0.5" + fill.substr(2), "6" + fill, "2" + fill}, roster);
    ASSERT_EQ(record.roster.size(), 6u);
    ASSERT_EQ(record.figures.partlyRead.size(), 6u);  // every weight again, in the figures

    const std::string saved = run_record::SaveRecord(record);
    EXPECT_LE(saved.size(), run_record::LargestRecordBytes(6));
    EXPECT_GE(saved.size(), run_record::LargestRecordBytes(6) * 85 / 100);  // and the bound is close
    const auto verification = run_record::VerifyRecord(run_record::ParseRecord(saved, kSha256));
    EXPECT_EQ(verification.line, "记录与重算结果一致");
}

// The record the program saved and once refused to read (69 MB, over the
// former 64 MB limit).
TEST(RecordLimits, TenThousandSubjectsWithLongIdsAreSavedReadAndVerified) {
    testing_support::MadeRecordShape shape;
    shape.subjects = 10000;
    shape.groups = 2;
    shape.idChars = 3400;
    const auto record = testing_support::MadeRecord(shape, kSha256);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("record_limits_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "long-ids.json";
    run_record::SaveRecordFile(path, record);
    const auto size = std::filesystem::file_size(path);
    EXPECT_GT(size, 68u * 1000u * 1000u);
    try {
        const auto read = run_record::LoadRecordFile(path, kSha256);
        EXPECT_EQ(run_record::VerifyRecord(read).line, "记录与重算结果一致");
    } catch (const run_record::RecordError& e) {
        ADD_FAILURE() << e.what();
    }
    std::filesystem::remove_all(folder);
}

TEST(RecordLimits, TheSizeRefusalNamesTheLimitOrTheMemoryNeeded) {
    constexpr std::uint64_t kMB = 1024u * 1024u;
    const struct {
        std::uint64_t bytes;
        std::optional<std::uint64_t> available;
        std::string refusal;
    } cases[] = {
        {1 * kMB, 0, ""},  // small records are always read
        {64 * kMB, 0, ""},
        {100 * kMB, std::nullopt, ""},  // the memory unknown: read
        {100 * kMB, 800 * kMB, ""},
        {100 * kMB, 799 * kMB, "记录文件有100 MB，读取并核对它约需800 MB内存，现在只有799 MB可用。"},
        {run_record::kMaxRecordFileBytes, std::nullopt, ""},
        {run_record::kMaxRecordFileBytes + 1, std::nullopt, "文件超过372538 MB，不是本程序的分组记录。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_record::RecordSizeRefusal(c.bytes, c.available), c.refusal) << c.bytes;
        // The reader's limit agrees: what is refused is beyond it, the rest within.
        EXPECT_EQ(c.bytes > run_record::ReadableRecordBytes(c.available), !c.refusal.empty()) << c.bytes;
    }
}

// Forged with care: the record holds together, only no run gives it.
TEST(RecordLimits, ATotalThatDoesNotSizeTheRosterIsRefused) {
    auto record = RecordOfRun({"0.05", "60", "2"}, testing_support::RosterOfShape({60, 2}));
    ASSERT_EQ(Refusal(record), "accepted");
    record.parameters.totalText = "40";
    record.parameters.total = 40;
    testing_support::Reseal(record, kSha256);
    EXPECT_EQ(Refusal(record), "记录中的总数量40与名单的60行不符。");

    // Totals that leave the roster as it was: below 2, or refused above the limit.
    for (const char* total : {"0", "1", "abc", "20000"}) {
        const auto genuine = RecordOfRun({"0.05", total, "1"}, record_testing::kSixSubjects);
        EXPECT_EQ(Refusal(genuine), "accepted") << total;
    }
}

// As a record of the first format was forged to verify as matching: its
// figures hold "groups" twice and no "neighbours".
TEST(RecordLimits, ARepeatedMemberInTheFiguresOfTheFirstFormatIsRefused) {
    auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    record.formatVersion = 1;
    testing_support::Reseal(record, kSha256);
    std::string text = run_record::SaveRecord(record);
    ASSERT_EQ(run_record::ParseRecord(text, kSha256).formatVersion, 1);
    const std::string neighbours = "\"neighbours\": [";
    text.replace(text.find(neighbours), neighbours.size(), "\"groups\": [");
    try {
        run_record::ParseRecord(text, kSha256);
        ADD_FAILURE() << "accepted";
    } catch (const run_record::RecordError& e) {
        EXPECT_STREQ(e.what(), "记录中“figures.groups”项出现了不止一次。");
    }
}

TEST(RecordLimits, TheLongestRunThereCanBeIsReadAndVerifiedUpToItsLastAttempt) {
    const auto forged = testing_support::LongestRunForgery(
        RecordOfRun({"0.05", "6", "2"}, testing_support::RosterOfShape({6, 2})), kSha256);  // sums never equal
    const auto read = run_record::ParseRecord(run_record::SaveRecord(forged), kSha256);
    std::atomic<std::int32_t> made{0};
    const auto verification = run_record::VerifyRecord(read, {&made, nullptr, nullptr});
    EXPECT_FALSE(verification.matches);
    EXPECT_EQ(made.load(), core::kMaxFailedAttempts + 1);
}

}  // namespace

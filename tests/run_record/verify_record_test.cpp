#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "record_fixture.h"
#include "run_record/record_file.h"
#include "run_record/record_text.h"
#include "run_record/verify_record.h"

namespace {

using record_testing::kSha256;
using record_testing::RecordOfRun;

namespace bench_like {
// 600 subjects of 180 to 260 g: hundreds of attempts at tolerance 0.005.
core::MemoryRoster Roster600() {
    std::vector<core::RosterRow> subjects;
    std::uint32_t state = 7;
    for (int s = 1; s <= 600; ++s) {
        state = state * 1664525u + 1013904223u;
        std::string id = "S";  // not "S" + text: GCC 12 warns falsely about that (-Wrestrict)
        id += std::to_string(s);
        subjects.push_back({std::move(id), std::to_string(180 + (state >> 16) % 81)});
    }
    return core::MemoryRoster(std::move(subjects));
}
}  // namespace bench_like

const auto kTwelve = testing_support::NumberedRoster(
    {"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"});

TEST(VerifyRecord, AGenuineRecordMatches) {
    struct Case {
        testing_support::RunInputs inputs;
        core::BalanceRule rule;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {{"0.05", "6", "2"}, core::BalanceRule::kNeighbouringGroups, 0},
        {{"0.01", "12", "3"}, core::BalanceRule::kNeighbouringGroups, 424242u},
        {{"0.01", "12", "3"}, core::BalanceRule::kEveryPair, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const auto& roster = c.inputs.total == "6" ? record_testing::kSixSubjects : kTwelve;
        const auto saved = run_record::SaveRecord(RecordOfRun(c.inputs, roster, c.rule, c.seed));
        const auto verification = run_record::VerifyRecord(run_record::ParseRecord(saved, kSha256));
        EXPECT_TRUE(verification.matches) << verification.line;
        EXPECT_EQ(verification.line, "记录与重算结果一致");
    }
}

// Two subjects of equal weight swapped between groups and the content hash
// computed anew: the file is consistent in itself (same roster, same sums, a
// matching hash), only re-running the allocation shows the edit.
TEST(VerifyRecord, AnEditedGroupIsCaught) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    // Rows 3 and 4 both weigh 200: row 3 is group 1's third member, row 4 group 2's second.
    ASSERT_EQ(record.groups[0].members[2].row, 3u);
    ASSERT_EQ(record.groups[1].members[1].row, 4u);
    auto edited = record;
    std::swap(edited.groups[0].members[2], edited.groups[1].members[1]);
    try {
        run_record::ParseRecord(run_record::SaveRecord(edited), kSha256);
        ADD_FAILURE() << "an edit without a new content hash was accepted";
    } catch (const run_record::RecordError& e) {
        EXPECT_STREQ(e.what(), "记录内容与其SHA-256校验值不符：记录在保存后被改动过。");
    }
    edited.contentSha256 = run_record::ContentSha256(edited, kSha256);
    const auto reread = run_record::ParseRecord(run_record::SaveRecord(edited), kSha256);
    const auto verification = run_record::VerifyRecord(reread);
    EXPECT_FALSE(verification.matches);
    EXPECT_EQ(verification.line,
              "记录与重算结果不一致：第1组第3个成员记录为“4”（名单第4行），重算为“3”（名单第3行）。");
}

// The line names the members as the record's text does: an ID holding a tab,
// a line break or bytes that are not UTF-8 stays one line of visible text.
TEST(VerifyRecord, TypedTextsInTheLineStayVisibleOnOneLine) {
    const core::MemoryRoster roster({{"a\tb\nc", "10"}, {"\xB4\xF3", "10"}});
    auto record = RecordOfRun({"0.05", "2", "1"}, roster);
    ASSERT_EQ(record.groups.at(0).members.size(), 2u);
    // Drawn from seed 0: row 2 first, then row 1.
    ASSERT_EQ(record.groups[0].members[0].row, 2u);
    std::swap(record.groups[0].members[0], record.groups[0].members[1]);
    const auto verification = run_record::VerifyRecord(record);
    EXPECT_FALSE(verification.matches);
    EXPECT_EQ(verification.line,
              "记录与重算结果不一致：第1组第1个成员记录为“a␉b␊c”（名单第1行），重算为“\\xB4\\xF3”（名单第2行）。");
}

TEST(VerifyRecord, AnEditedSeedOrTestIsCaught) {
    auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    auto otherSeed = record;
    otherSeed.parameters.seedAtStart = 12345;  // (seed 1 would match: the first draw from 0 is discarded)
    EXPECT_FALSE(run_record::VerifyRecord(otherSeed).matches);

    auto loose = RecordOfRun({"0.05", "3", "3"}, testing_support::NumberedRoster({"92", "96", "100"}));
    loose.parameters.rule = core::BalanceRule::kEveryPair;  // the stricter test never passes 100, 96, 92
    EXPECT_EQ(run_record::VerifyRecord(loose).line,
              "记录与重算结果不一致：记录为1次尝试，但重算的第1次尝试没有通过检验。");
    loose.parameters.attempts = core::kMaxFailedAttempts + 1;
    loose.parameters.failures = core::kMaxFailedAttempts;
    EXPECT_EQ(run_record::VerifyRecord(loose).line,
              std::string("记录与重算结果不一致：重算没有得到分组（提示“") + core::kMsgTooManyAttempts + "”）。");

    auto zeros = RecordOfRun({"0.05", "2", "2"}, testing_support::NumberedRoster({"10", "10"}));
    zeros.roster = {{"1", "0"}, {"2", "0"}};
    EXPECT_EQ(run_record::VerifyRecord(zeros).line,
              "记录与重算结果不一致：重算时出现错误“Invalid floating point operation”。");

    auto attempts = record;
    attempts.parameters.attempts = 2;
    attempts.parameters.failures = 1;
    EXPECT_EQ(run_record::VerifyRecord(attempts).line,
              "记录与重算结果不一致：分组相同，但重算用了1次尝试，记录为2次。");
}

// A record claiming fewer attempts than the run needs: the recomputation
// stops one attempt past the claim instead of running on.
TEST(VerifyRecord, StopsOnceTheRecordedAttemptsAreExceeded) {
    auto record = RecordOfRun({"0.005", "600", "6"}, bench_like::Roster600());
    ASSERT_GT(record.parameters.attempts, 100);
    record.parameters.attempts = 3;
    record.parameters.failures = 2;
    EXPECT_EQ(run_record::VerifyRecord(record).line,
              "记录与重算结果不一致：记录为3次尝试，但重算的第3次尝试没有通过检验。");
}

TEST(RecordText, NamesEveryPartOfTheRecord) {
    const auto record = RecordOfRun({"0.05", "3", "3"}, testing_support::NumberedRoster({"92", "96", "100kg"}));
    const std::string text = run_record::FormatRecordText(record);
    for (const char* part :
         {"分组运行记录", "日期时间：2026-12-22 08:00:00", "程序版本：1.0", "本次启动后第3次分组", "起始随机种子：0",
          "误差范围：0.05", "检验方式：相邻组比较", "尝试次数：1（失败0次）", "第1组：1只，体重和100",
          "第1组与第3组相差8.70%，超过误差范围5.00%", "第3行“100kg”按100计", "名单（编号，体重）：", "3\t3\t100kg"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_NE(text.find(record.rosterSha256), std::string::npos);
}

TEST(RecordText, TypedTextsStayOnTheirLineAndVisible) {
    const core::MemoryRoster roster({{"a\tb\nc", "10"}, {"\xB4\xF3", "10"}, {"鼠", "10"}});
    const auto record = RecordOfRun({"0.05", "3", "1"}, roster);
    const std::string text = run_record::FormatRecordText(record);
    EXPECT_NE(text.find("1\ta␉b␊c\t10\n"), std::string::npos);
    EXPECT_NE(text.find("2\t\\xB4\\xF3\t10\n"), std::string::npos);
    EXPECT_NE(text.find("3\t鼠\t10\n"), std::string::npos);
}

}  // namespace

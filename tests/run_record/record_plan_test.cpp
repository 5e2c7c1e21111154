// A treatment plan added to a record made already (AddTreatmentPlan): the
// same record as MakePlannedRecord makes for a plain run, and for the best of
// a search's attempts a record that reads back with its plan and its codes.

#include "run_record/planned_record.h"

#include <gtest/gtest.h>

#include "run_record/record_file.h"
#include "tests/run_record/record_fixture.h"
#include "tests/support/search_records.h"

namespace {

using record_testing::kContext;
using record_testing::kSha256;
// A fixed salt goes to both ways of making a planned record, so their codes and keys can be
// compared.
constexpr const char* kSalt = "0123456789abcdef0123456789abcdef";

core::TreatmentPlan Plan(core::BlindCoding coding, std::vector<std::string> treatments, std::string study) {
    core::TreatmentPlan plan;
    plan.treatments = std::move(treatments);
    plan.coding = coding;
    plan.study.name = std::move(study);
    return plan;
}

// The plans cover coding with and without treatments, treatments without coding, and a study name
// alone. Where treatments are named there are four, one for each of the four groups the tests
// below make.
const core::TreatmentPlan kPlans[] = {
    Plan(core::BlindCoding::kLetters, {"溶媒对照", "低剂量", "中剂量", "高剂量"}, "S-1"),
    Plan(core::BlindCoding::kDigits, {}, ""),
    Plan(core::BlindCoding::kNone, {"A药", "B药", "C药", "D药"}, ""),
    Plan(core::BlindCoding::kNone, {}, "S-2"),
};

TEST(RecordPlan, AddedToAPlainRecordItIsTheRecordMadeWithThePlan) {
    const core::MemoryRoster roster = testing_support::NumberedRoster(
        {"180", "220", "200", "200", "210", "190", "205", "195", "185", "215", "200", "200"});
    const auto run =
        testing_support::RecordGroupingRunWith({"0.05", "12", "4"}, roster, core::BalanceRule::kNeighbouringGroups, 0);
    ASSERT_TRUE(run.outcome.has_value());
    for (const core::TreatmentPlan& plan : kPlans) {
        SCOPED_TRACE(core::BlindCodingName(plan.coding));
        const run_record::PlannedRecord made =
            run_record::MakePlannedRecord(*run.outcome, plan, kContext, kSha256, kSalt);
        // Starts as a record without a plan, with no codes and no key. AddTreatmentPlan then
        // changes the record in place and hands back the codes and the key separately, so they
        // have to be copied over before the comparison. An empty plan skips the call and must
        // still give what MakePlannedRecord gives.
        run_record::PlannedRecord added{run_record::MakeRecord(*run.outcome, kContext, kSha256), {}, {}};
        if (!plan.IsEmpty()) {
            run_record::PlanParts parts = run_record::AddTreatmentPlan(added.record, plan, kSha256, kSalt);
            added.codes = parts.codes;
            added.key = parts.key;
        }
        // Comparing the saved texts covers every member that is written to the file, not just the
        // plan.
        EXPECT_EQ(run_record::SaveRecord(added.record), run_record::SaveRecord(made.record));
        EXPECT_EQ(added.codes, made.codes);
        EXPECT_EQ(added.key, made.key);
    }
}

TEST(RecordPlan, TheBestOfASearchKeepsItsPlanAndItsCodesFollowFromItsRecord) {
    const auto search = testing_support::SearchOf({testing_support::SpreadWeights(12), "0.05", "4", "50"});
    ASSERT_TRUE(search.has_value());
    for (const core::TreatmentPlan& plan : kPlans) {
        SCOPED_TRACE(core::BlindCodingName(plan.coding));
        run_record::PlannedRecord added{testing_support::SearchRecordOf(*search), {}, {}};
        run_record::PlanParts parts = run_record::AddTreatmentPlan(added.record, plan, kSha256, kSalt);
        added.codes = parts.codes;
        added.key = parts.key;
        // The checks below use the record as read back from its saved text, so the search and the
        // plan must both survive saving and parsing.
        const run_record::RunRecord read = run_record::ParseRecord(run_record::SaveRecord(added.record), kSha256);
        EXPECT_TRUE(read.search.has_value());
        EXPECT_EQ(read.plan, added.record.plan);
        // The codes are worked out again from the record alone and must equal those handed out
        // when the plan was added.
        EXPECT_EQ(run_record::RecordedCodes(read), added.codes);
        // A plan may give no key, and then there is nothing to check against the record.
        if (added.key) {
            EXPECT_EQ(run_record::KeyRefusal(read, *added.key, kSha256), "");
        }
    }
}

// Two treatments are offered to a record of four groups, and the mismatch is reported as an
// invalid argument.
TEST(RecordPlan, APlanThatDoesNotFitTheGroupsIsRefused) {
    const auto search = testing_support::SearchOf({testing_support::SpreadWeights(12), "0.05", "4", "50"});
    ASSERT_TRUE(search.has_value());
    run_record::RunRecord record = testing_support::SearchRecordOf(*search);
    EXPECT_THROW(
        run_record::AddTreatmentPlan(record, Plan(core::BlindCoding::kLetters, {"甲", "乙"}, ""), kSha256, kSalt),
        std::invalid_argument);
}

}  // namespace

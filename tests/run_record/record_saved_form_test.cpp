// A record file exactly as this program saves it is read without a document
// tree (ReadSavedForm): that reading must give the very record the full
// reading gives, take every kind of record but the designed ones, and leave
// every text not in the saved form to the full reading.

#include "run_record/record_saved_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "run_record/planned_record.h"
#include "run_record/record_digest_ahead.h"
#include "run_record/record_file.h"
#include "tests/run_record/record_fixture.h"
#include "tests/support/designed_records.h"
#include "tests/support/made_records.h"
#include "tests/support/search_records.h"

namespace {

using record_testing::kContext;
using record_testing::kSha256;

const run_record::Sha256Function kZeroDigest = [](std::string_view) { return std::string(32, '\0'); };

std::optional<run_record::RunRecord> Quick(const std::string& text, const run_record::Sha256Function& sha256) {
    const run_record::detail::DigestAhead digest(text, sha256);
    return run_record::detail::ReadSavedForm(text, sha256, digest);
}

std::string Fixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

core::TreatmentPlan Plan(core::BlindCoding coding, std::vector<std::string> treatments) {
    core::TreatmentPlan plan;
    plan.treatments = std::move(treatments);
    plan.coding = coding;
    plan.study.name = "S-1";
    return plan;
}

// IDs with a quote, a backslash, a tab and bytes that are not UTF-8, a
// repeated ID and weights read in part or not at all: every way the writer
// writes a text.
const core::MemoryRoster kAwkward(std::vector<core::RosterRow>{
    {"a\"1", "25kg"}, {"b\\2", "220"}, {"鼠\t3", "3O"}, {"a\"1", "200"}, {"\xb4\xf3", "190"}, {"六", "205"}});

run_record::RunRecord AwkwardRecord(const run_record::Sha256Function& sha256) {
    const auto run =
        testing_support::RecordGroupingRunWith({"0.5", "6", "2"}, kAwkward, core::BalanceRule::kNeighbouringGroups, 0);
    if (!run.outcome) throw std::runtime_error("the run did not end with groups");
    return run_record::MakeRecord(*run.outcome, kContext, sha256);
}

struct SavedCase {
    const char* name;
    std::function<std::string()> text;
};

std::vector<SavedCase> SavedCases() {
    const auto planned = [](core::BlindCoding coding, std::vector<std::string> treatments) {
        const auto run = testing_support::RecordGroupingRunWith({"0.05", "6", "2"}, record_testing::kSixSubjects,
                                                                core::BalanceRule::kNeighbouringGroups, 0);
        if (!run.outcome) throw std::runtime_error("the run did not end with groups");
        const core::TreatmentPlan plan = Plan(coding, std::move(treatments));
        return run_record::SaveRecord(
            run_record::MakePlannedRecord(*run.outcome, plan, kContext, kSha256, "0123456789abcdef").record);
    };
    return {
        {"format1_awkward_texts", [] { return Fixture(RECORD_FIXTURES_DIR "/awkward-texts.json"); }},
        {"format1_every_pair", [] { return Fixture(RECORD_FIXTURES_DIR "/every-pair-three.json"); }},
        {"format2_awkward_whole", [] { return Fixture(RECORD_FORMAT2_FIXTURES_DIR "/awkward-whole.json"); }},
        {"format2_decimal", [] { return Fixture(RECORD_FORMAT2_FIXTURES_DIR "/mice-decimal.json"); }},
        {"awkward_texts", [] { return run_record::SaveRecord(AwkwardRecord(kSha256)); }},
        // Large enough for the content digest to be taken on a thread of its own.
        {"two_thousand_subjects",
         [] {
             return run_record::SaveRecord(testing_support::MadeRecord({2000, 50, "0.2", 12, 'x'}, kSha256));
         }},
        {"search",
         [] {
             const auto search = testing_support::SearchOf({testing_support::SpreadWeights(12), "0.05", "3", "50"});
             if (!search) throw std::runtime_error("the search did not end with groups");
             return run_record::SaveRecord(testing_support::SearchRecordOf(*search));
         }},
        {"blinded_plan",
         [=] {
             return planned(core::BlindCoding::kLetters, {"溶媒对照", "高剂量"});
         }},
        {"treatments_only",
         [=] {
             return planned(core::BlindCoding::kNone, {"A药", "B药"});
         }},
    };
}

TEST(RecordSavedForm, GivesTheRecordTheFullReadingGives) {
    for (const SavedCase& c : SavedCases()) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text();
        ASSERT_FALSE(text.empty());
        const std::optional<run_record::RunRecord> quick = Quick(text, kSha256);
        ASSERT_TRUE(quick.has_value()) << "the saved form was left to the full reading";
        // A blank before the record: not the saved form, so read in full.
        const run_record::RunRecord full = run_record::ParseRecord(" " + text, kSha256);
        EXPECT_EQ(run_record::SaveRecord(*quick), text);
        EXPECT_EQ(run_record::SaveRecord(full), text);
        EXPECT_EQ(quick->contentSha256, full.contentSha256);
        EXPECT_EQ(quick->plan, full.plan);
        EXPECT_EQ(quick->search.has_value(), full.search.has_value());
        EXPECT_EQ(quick->roster.size(), full.roster.size());
        EXPECT_EQ(quick->figures.groups.size(), full.figures.groups.size());
    }
}

TEST(RecordSavedForm, LeavesDesignedRecordsAndOtherLayoutsToTheFullReading) {
    const testing_support::GridRoster rats = testing_support::Rats();
    const std::string designed = run_record::SaveRecord(
        testing_support::DesignedRecord(rats, testing_support::RatDesign({core::SeedSource::kTyped, 12345}), kSha256));
    const std::string plain = run_record::SaveRecord(AwkwardRecord(kSha256));
    std::string spaced = plain;
    spaced.replace(spaced.find("\"groups\": ["), 11, "\"groups\" : [");
    for (const std::string& text : {designed, " " + plain, spaced, plain.substr(0, plain.size() - 1) + "\r\n"}) {
        EXPECT_FALSE(Quick(text, kSha256).has_value());
        EXPECT_NO_THROW(run_record::ParseRecord(text, kSha256));
    }
}

// With digests of zeros no digest tells an edit: only the layout and the
// checks do. Of every text one byte away from the saved one, the quick
// reading takes only those that are the saved form of what it reads, and the
// full reading reads them as the same record.
TEST(RecordSavedForm, TakesAnEditedTextOnlyAsTheSavedFormOfWhatItReads) {
    const std::string saved = run_record::SaveRecord(AwkwardRecord(kZeroDigest));
    ASSERT_TRUE(Quick(saved, kZeroDigest).has_value());
    int taken = 0;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::string edits[] = {
            std::string(saved).erase(i, 1),
            std::string(saved).insert(i, 1, saved[i]),
            std::string(saved).replace(i, 1, 1, static_cast<char>(saved[i] + 1)),
            std::string(saved).replace(i, 1, 1, ' '),
        };
        for (const std::string& edited : edits) {
            const std::optional<run_record::RunRecord> quick = Quick(edited, kZeroDigest);
            if (!quick) continue;
            ++taken;
            ASSERT_EQ(run_record::SaveRecord(*quick), edited) << "edited at byte " << i;
            ASSERT_EQ(run_record::SaveRecord(run_record::ParseRecord(" " + edited, kZeroDigest)), edited)
                << "edited at byte " << i;
        }
    }
    EXPECT_GT(taken, 0);  // the date, the version and the seeds may change unseen here
}

// A text written otherwise than the writer writes it, everywhere it stands so
// that the roster and the groups still agree: JSON that reads as the same
// record, or bytes the full reading refuses; never the saved form.
TEST(RecordSavedForm, LeavesEveryOtherWritingOfATextToTheFullReading) {
    const std::string saved = run_record::SaveRecord(AwkwardRecord(kZeroDigest));
    const struct {
        const char* name;
        std::string written, other;
    } cases[] = {
        {"bytes that are not UTF-8, raw", "{\"hex\": \"b4f3\"}", "\"\xb4\xf3\""},
        {"hex digits in capitals", "{\"hex\": \"b4f3\"}", "{\"hex\": \"B4F3\"}"},
        {"a tab escaped by its letter", "\\u0009", "\\t"},
        {"a tab raw", "\\u0009", "\t"},
        {"a quote escaped by its code", "a\\\"1", "a\\u00221"},
        {"a backslash escaped by its code", "b\\\\2", "b\\u005c2"},
        {"a character escaped by its code", "\"六\"", "\"\\u516d\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string other = saved;
        std::size_t replaced = 0;
        for (std::size_t at = other.find(c.written); at != std::string::npos;
             at = other.find(c.written, at + c.other.size())) {
            other.replace(at, c.written.size(), c.other);
            ++replaced;
        }
        ASSERT_GT(replaced, 0u);
        EXPECT_FALSE(Quick(other, kZeroDigest).has_value());
    }
}

}  // namespace

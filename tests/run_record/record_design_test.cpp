// Records of runs made with a design: they keep the design, the seed's source
// and value, every design column's cells and the design's figures; they read
// back, verify by the designed run, and an edit of the design is caught.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "record_fixture.h"
#include "run_record/design_json.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/verify_record.h"
#include "tests/support/designed_records.h"
#include "tests/support/made_records.h"

namespace {

using record_testing::kSha256;
using record_testing::Refusal;
using testing_support::DesignedRecord;
using testing_support::RatDesign;
using testing_support::Rats;
using Json = nlohmann::ordered_json;

TEST(DesignedRecord, RoundTripsAndVerifiesForEverySeedSource) {
    const testing_support::GridRoster rats = Rats();
    for (const core::SeedChoice seed :
         {core::SeedChoice{core::SeedSource::kOperatingSystem, 0}, core::SeedChoice{core::SeedSource::kTyped, 20261224},
          core::SeedChoice{core::SeedSource::kProcess, 0}}) {
        SCOPED_TRACE(static_cast<int>(seed.source));
        const run_record::RunRecord record = DesignedRecord(rats, RatDesign(seed), kSha256, 77);
        ASSERT_EQ(record.formatVersion, 3);
        if (seed.source == core::SeedSource::kTyped) {
            EXPECT_EQ(record.parameters.seedAtStart, 20261224u);
        }
        if (seed.source == core::SeedSource::kProcess) {
            EXPECT_EQ(record.parameters.seedAtStart, 77u);
        }
        const std::string text = run_record::SaveRecord(record);
        const Json json = Json::parse(text);
        EXPECT_EQ(json["version"], 3);
        EXPECT_EQ(json["design"]["seed"]["source"], seed.source == core::SeedSource::kTyped     ? "typed"
                                                    : seed.source == core::SeedSource::kProcess ? "process"
                                                                                                : "operating-system");
        EXPECT_EQ(json["design"]["columns"][1]["tolerance"], "0.1");
        // Every design column's cell exactly as typed, notes and blanks included.
        EXPECT_EQ(json["roster"][1]["cells"], Json::array({" 雄 ", record.designCells[1][1], "笼1"}));
        // Every group has five females and five males.
        const Json& strata = json["designFigures"]["strata"];
        ASSERT_EQ(strata.size(), 2u);
        EXPECT_EQ(strata[0]["stratum"], Json::array({"雌"}));
        EXPECT_EQ(strata[0]["groups"], Json::array({5, 5, 5, 5}));
        EXPECT_EQ(strata[1]["groups"], Json::array({5, 5, 5, 5}));
        const Json& volume = json["designFigures"]["measures"][0];
        EXPECT_EQ(volume["caption"], "肿瘤体积");
        EXPECT_EQ(volume["figures"]["balanceTestCounted"]["groups"].size(), 4u);
        EXPECT_FALSE(volume["largestStandardisedDifference"].is_null());

        const run_record::RunRecord read = run_record::ParseRecord(text, kSha256);
        ASSERT_TRUE(read.design);
        EXPECT_EQ(read.design->seed.source, seed.source);
        EXPECT_EQ(run_record::SaveRecord(read), text);
        const run_record::Verification verification = run_record::VerifyRecord(read);
        EXPECT_TRUE(verification.matches) << verification.line;
        // Written by another tool in another layout, the same record reads the same.
        EXPECT_EQ(run_record::SaveRecord(run_record::ParseRecord(json.dump(1, '\t'), kSha256)), text);
    }
}

// The stored record with one change made by hand (its digests left as they were).
std::string EditedJson(const run_record::RunRecord& record, const std::function<void(Json&)>& change) {
    Json json = Json::parse(run_record::SaveRecord(record));
    change(json);
    return json.dump(1, '\t');
}

TEST(DesignedRecord, AnEditedDesignMemberIsCaught) {
    const run_record::RunRecord record = DesignedRecord(Rats(), RatDesign({core::SeedSource::kTyped, 5}), kSha256);
    const struct {
        const char* what;
        std::function<void(Json&)> change;
        std::string refusal;
    } edits[] = {
        {"a tolerance", [](Json& j) { j["design"]["columns"][1]["tolerance"] = "0.5"; },
         "记录内容与其SHA-256校验值不符：记录在保存后被改动过。"},
        {"the stratum made a note", [](Json& j) { j["design"]["columns"][0]["role"] = "note"; },
         "记录中的统计数字与分组不符：“designFigures”项被改动过。"},
        {"the typed seed", [](Json& j) { j["design"]["seed"]["value"] = 6; },
         "记录中的起始随机种子5与分组设计中输入的种子6不符。"},
        {"the seed's source",
         [](Json& j) {
             j["design"]["seed"] = {{"source", "operating-system"}};
         },
         "记录内容与其SHA-256校验值不符：记录在保存后被改动过。"},
        {"the design removed", [](Json& j) { j.erase("design"); }, "记录不完整：缺少“design”项。"},
        {"a note's cell", [](Json& j) { j["roster"][0]["cells"][2] = "笼9"; },
         "名单的SHA-256校验值与记录不符：名单或校验值被改动过。"},
        {"a cell too few", [](Json& j) { j["roster"][3]["cells"].erase(2); },
         "记录中名单第4行有2个设计列的文字，分组设计有3列。"},
        {"a stratum count", [](Json& j) { j["designFigures"]["strata"][0]["groups"][0] = 6; },
         "记录中的统计数字与分组不符：“designFigures”项被改动过。"},
        {"a measure's figure",
         [](Json& j) { j["designFigures"]["measures"][0]["largestStandardisedDifference"] = nullptr; },
         "记录中的统计数字与分组不符：“designFigures”项被改动过。"},
        {"another weight reading", [](Json& j) { j["design"]["weightReading"] = "decimal"; },
         "记录中分组设计的体重读法与“weightReading”项不符。"},
        {"an unknown design member", [](Json& j) { j["design"]["author"] = "x"; },
         "记录中有本程序不认识的“design.author”项。"},
        {"a plain design",
         [](Json& j) {
             j["design"]["columns"] = Json::array();
             j["design"]["seed"] = {{"source", "process"}};
         },
         "记录的格式版本为3，但其中的分组设计没有分层、均衡指标、小数体重或种子选择。"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        EXPECT_EQ(Refusal(EditedJson(record, edit.change)), edit.refusal);
    }
}

// Forged with care (digests and figures recomputed): the record holds
// together, but the designed run from its seed does not give its groups.
TEST(DesignedRecord, AForgedDesignDoesNotVerify) {
    run_record::RunRecord record = DesignedRecord(Rats(), RatDesign({core::SeedSource::kOperatingSystem, 0}), kSha256);
    record.design->columns[0].role = core::ColumnRole::kNote;  // as if dealt without strata
    testing_support::Reseal(record, kSha256);
    const run_record::RunRecord read = run_record::ParseRecord(run_record::SaveRecord(record), kSha256);
    EXPECT_FALSE(run_record::VerifyRecord(read).matches);

    // A stratum cell emptied: no run of the design reads that roster.
    run_record::RunRecord blank = DesignedRecord(Rats(), RatDesign({core::SeedSource::kTyped, 9}), kSha256);
    blank.designCells[6][0] = " ";
    blank.rosterSha256 = run_record::RecordRosterSha256(blank, kSha256);  // its figures cannot be made
    blank.contentSha256 = run_record::ContentSha256(blank, kSha256);
    const std::string refusal = Refusal(run_record::SaveRecord(blank));
    EXPECT_EQ(refusal.rfind("记录中的名单不能按其分组设计分组：第7行", 0), 0u) << refusal;
}

}  // namespace

namespace {

// Designs without columns (decimal weights only, a typed seed only) and one
// balanced within strata are recorded in version 3 too, and verify.
TEST(DesignedRecord, DesignsOfEveryKindVerify) {
    const testing_support::GridRoster rats = Rats();
    core::Design decimalOnly;
    decimalOnly.weights = core::WeightReading::kDecimal;
    core::Design seedOnly;
    seedOnly.seed = {core::SeedSource::kTyped, 123456789};
    core::Design withinStrata = RatDesign({core::SeedSource::kProcess, 0});
    withinStrata.balanceWithinStrata = true;
    withinStrata.columns[1].toleranceText = "0.3";
    for (const core::Design* design : {&decimalOnly, &seedOnly, &withinStrata}) {
        const run_record::RunRecord record = DesignedRecord(rats, *design, kSha256, 5);
        EXPECT_EQ(record.formatVersion, 3);
        const run_record::RunRecord read = run_record::ParseRecord(run_record::SaveRecord(record), kSha256);
        EXPECT_EQ(run_record::SaveRecord(read), run_record::SaveRecord(record));
        const run_record::Verification verification = run_record::VerifyRecord(read);
        EXPECT_TRUE(verification.matches) << verification.line;
    }
}

}  // namespace

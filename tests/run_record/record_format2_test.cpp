// Records of format version 2 (the weight reading, the figures as typed) and
// records saved in format version 1, which still read and verify.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "record_fixture.h"
#include "run_record/record_file.h"
#include "run_record/verify_record.h"
#include "tests/support/mouse_roster.h"

namespace {

using record_testing::kSha256;
using Json = nlohmann::ordered_json;

// Binary mode keeps the line ends unchanged, so a saved record can be compared byte for byte. A
// file that cannot be opened gives an empty string, which the caller has to check for.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(RECORD_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the grouping with the given weight reading and makes a record of its outcome. A run without
// groups adds a failure and returns a default record, since gtest's fatal ASSERT macros cannot be
// used in a function that returns a value; the caller's checks then go on with that default.
run_record::RunRecord RecordCounting(const testing_support::RunInputs& inputs, const core::Roster& roster,
                                     core::WeightReading weights) {
    const auto result = testing_support::RecordGroupingRunCounting(inputs, roster, weights);
    if (!result.outcome) {
        ADD_FAILURE() << "the run did not end with groups";
        return {};
    }
    return run_record::MakeRecord(*result.outcome, record_testing::kContext, kSha256);
}

// Saved by the program before version 2: read, verified, and written back
// byte for byte as they were (so their content hash still holds).
TEST(RecordFormat1, SavedRecordsStillReadAndVerify) {
    for (const char* name : {"awkward-texts.json", "failures-first.json", "every-pair-three.json"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFixture(name);
        ASSERT_FALSE(text.empty());
        const run_record::RunRecord record = run_record::ParseRecord(text, kSha256);
        EXPECT_EQ(record.formatVersion, 1);
        // The file names no reading, so the parser has to supply the whole-number one itself.
        EXPECT_EQ(record.parameters.weights, core::WeightReading::kWholeNumber);
        EXPECT_EQ(run_record::SaveRecord(record), text);
        const run_record::Verification verification = run_record::VerifyRecord(record);
        EXPECT_TRUE(verification.matches) << verification.line;
        // The figures as typed are computed for an old record too.
        EXPECT_EQ(record.figures.groups.size(), static_cast<std::size_t>(record.parameters.groupCount));
    }
    // A version-1 record names no weight reading: one that does was edited.
    Json edited = Json::parse(ReadFixture("failures-first.json"));
    edited["weightReading"] = "decimal";
    EXPECT_THROW(run_record::ParseRecord(edited.dump(1, '\t'), kSha256), run_record::RecordError);
}

TEST(RecordFormat2, NamesTheReadingAndKeepsBothSetsOfFigures) {
    const auto roster = testing_support::MouseRoster();
    for (const auto weights : {core::WeightReading::kWholeNumber, core::WeightReading::kDecimal}) {
        const bool decimal = weights == core::WeightReading::kDecimal;
        SCOPED_TRACE(decimal ? "decimal" : "whole-number");
        const run_record::RunRecord record = RecordCounting({"0.05", "60", "4"}, roster, weights);
        const std::string text = run_record::SaveRecord(record);
        const Json json = Json::parse(text);
        EXPECT_EQ(json["version"], 2);
        EXPECT_EQ(json["weightReading"], decimal ? "decimal" : "whole-number");
        const Json& tested = json["figures"]["balanceTestCounted"];
        const Json& typed = json["figures"]["weightsAsTyped"];
        EXPECT_EQ(tested["weightReading"], json["weightReading"]);
        ASSERT_EQ(tested["groups"].size(), 4u);
        ASSERT_EQ(typed["groups"].size(), 4u);
        // Sixty subjects in four groups make 15 a group. Read as decimals, both sets of figures
        // hold the same mean, so exact equality is right. Read as whole numbers, only the tested
        // figures lose the decimals, which leaves each tested mean more than 0.3 below the typed
        // one.
        for (std::size_t g = 0; g < 4; ++g) {
            const double testedMean = std::stod(tested["groups"][g]["mean"].get<std::string>());
            const double typedMean = std::stod(typed["groups"][g]["mean"].get<std::string>());
            EXPECT_EQ(typed["groups"][g]["readAsNumbers"], 15);
            if (decimal) {
                EXPECT_EQ(testedMean, typedMean);
            } else {
                EXPECT_GT(typedMean - testedMean, 0.3);
            }
        }
        // Counted as whole numbers, 57 of the 60 weights are read only in part and listed.
        EXPECT_EQ(tested["partlyReadWeights"].size(), decimal ? 0u : 57u);
        const run_record::RunRecord read = run_record::ParseRecord(text, kSha256);
        EXPECT_EQ(read.parameters.weights, weights);
        EXPECT_EQ(run_record::SaveRecord(read), text);
        const run_record::Verification verification = run_record::VerifyRecord(read);
        EXPECT_TRUE(verification.matches) << verification.line;
    }
}

// Verification runs with the recorded reading: the same roster counted the
// other way deals differently and the record no longer matches.
TEST(RecordFormat2, VerificationReproducesTheRecordedReading) {
    // Three weights of 100.9 and three of 100 split in two ways. The heavy ones together give
    // 302.7 against 300, about 0.9 percent apart and over the 0.005 tolerance; two against one
    // give 301.8 and 300.9, about 0.3 percent apart and within it. Read as whole numbers, both
    // sides sum to 300 in every deal, so the first attempt passes.
    const auto roster = testing_support::NumberedRoster({"100.9", "100", "100", "100.9", "100.9", "100"});
    run_record::RunRecord record = RecordCounting({"0.005", "6", "2"}, roster, core::WeightReading::kDecimal);
    // More than one attempt shows that the decimal reading turned down the first deal, which the
    // whole-number reading would take.
    ASSERT_GT(record.parameters.attempts, 1);
    EXPECT_TRUE(run_record::VerifyRecord(record).matches);
    // Changed in memory without going through ParseRecord, so it is the recomputation that has to
    // notice.
    record.parameters.weights = core::WeightReading::kWholeNumber;
    const run_record::Verification other = run_record::VerifyRecord(record);
    EXPECT_FALSE(other.matches);
    EXPECT_NE(other.line.find("记录与重算结果不一致"), std::string::npos) << other.line;
}

TEST(RecordFormat2, AnEditedOrMissingReadingIsRefused) {
    const auto roster = testing_support::NumberedRoster({"100.9", "100", "100", "100.9", "100.9", "100"});
    const std::string saved =
        run_record::SaveRecord(RecordCounting({"0.005", "6", "2"}, roster, core::WeightReading::kDecimal));
    struct Case {
        const char* name;
        void (*edit)(Json&);
        const char* message;
    };
    // The switched reading is a valid value, but the saved figures were counted with decimals: a
    // group holding one 100.9 was saved with the sum 300.9 and recounts to 300. Likewise a typed
    // mean of 300 cannot come from weights between 100 and 100.9.
    const Case cases[] = {
        {"unknown", [](Json& j) { j["weightReading"] = "grams"; }, "记录中“weightReading”项的值无效。"},
        {"missing", [](Json& j) { j.erase("weightReading"); }, "记录不完整：缺少“weightReading”项。"},
        {"switched", [](Json& j) { j["weightReading"] = "whole-number"; },
         "记录中的统计数字与分组不符：“figures”项被改动过。"},
        {"typed mean edited", [](Json& j) { j["figures"]["weightsAsTyped"]["groups"][0]["mean"] = "300"; },
         "记录中的统计数字与分组不符：“figures”项被改动过。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json json = Json::parse(saved);
        c.edit(json);
        try {
            run_record::ParseRecord(json.dump(1, '\t'), kSha256);
            ADD_FAILURE() << "accepted";
        } catch (const run_record::RecordError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace

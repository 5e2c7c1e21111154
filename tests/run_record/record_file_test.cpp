#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "record_fixture.h"
#include "run_record/record_file.h"

namespace {

using record_testing::kSha256;
using record_testing::RecordOfRun;
using Json = nlohmann::ordered_json;

void ExpectSameRecord(const run_record::RunRecord& a, const run_record::RunRecord& b) {
    EXPECT_EQ(a.dateTime, b.dateTime);
    EXPECT_EQ(a.programVersion, b.programVersion);
    EXPECT_EQ(a.runNumber, b.runNumber);
    EXPECT_EQ(a.seedAtStart, b.seedAtStart);
    EXPECT_EQ(a.seedAtEnd, b.seedAtEnd);
    EXPECT_EQ(a.toleranceText, b.toleranceText);
    EXPECT_EQ(a.tolerance, b.tolerance);
    EXPECT_EQ(a.totalText, b.totalText);
    EXPECT_EQ(a.groupCountText, b.groupCountText);
    EXPECT_EQ(a.rule, b.rule);
    EXPECT_EQ(a.attempts, b.attempts);
    EXPECT_EQ(a.failures, b.failures);
    ASSERT_EQ(a.roster.size(), b.roster.size());
    for (std::size_t r = 0; r < a.roster.size(); ++r) {
        EXPECT_EQ(a.roster[r].id, b.roster[r].id) << "row " << r + 1;
        EXPECT_EQ(a.roster[r].weight, b.roster[r].weight) << "row " << r + 1;
    }
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        ASSERT_EQ(a.groups[g].members.size(), b.groups[g].members.size());
        for (std::size_t m = 0; m < a.groups[g].members.size(); ++m) {
            EXPECT_EQ(a.groups[g].members[m].row, b.groups[g].members[m].row);
            EXPECT_EQ(a.groups[g].members[m].id, b.groups[g].members[m].id);
            EXPECT_EQ(a.groups[g].members[m].weight, b.groups[g].members[m].weight);
        }
    }
    EXPECT_EQ(a.rosterSha256, b.rosterSha256);
    EXPECT_EQ(run_record::SaveRecord(a), run_record::SaveRecord(b));  // the figures too
}

TEST(RecordFile, RoundTripOfTheWorkedRun) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const std::string text = run_record::SaveRecord(record);
    EXPECT_NE(text.find("\"format\": \"subject-grouping-run-record\""), std::string::npos);
    ExpectSameRecord(run_record::ParseRecord(text, kSha256), record);
}

// Texts of every kind reach the file and come back byte for byte.
TEST(RecordFile, RoundTripOfAwkwardTexts) {
    const testing_support::MemoryRoster roster({
        {"大鼠-甲", "25kg"},
        {"say \"hi\"", "2,5"},
        {"back\\slash\\", "3O"},
        {"tab\there\nline\x01\x1f", "20.5"},
        {" blank ", " 180 "},
        {"\xB4\xF3\xCA\xF3", "190"},  // code page 936 bytes, not UTF-8
        {"\xED\xA0\x80", "\xC3"},     // an encoded surrogate and a cut sequence
        {"emoji \xF0\x9F\x90\x80", "-20.5"},
    });
    for (auto rule : {core::BalanceRule::kNeighbouringGroups, core::BalanceRule::kEveryPair}) {
        const auto record = RecordOfRun({"1e5120", "8", "2", }, roster, rule, 99u);
        const std::string text = run_record::SaveRecord(record);
        ExpectSameRecord(run_record::ParseRecord(text, kSha256), record);
        EXPECT_NE(text.find("\"hex\": \"b4f3caf3\""), std::string::npos);
    }
}

TEST(RecordFile, RoundTripAfterFailedAttemptsFromALaterSeed) {
    const auto roster = testing_support::NumberedRoster({"181", "245", "199", "230", "210", "190", "222", "205",
                                                         "187", "240", "201", "216"});
    const auto record = RecordOfRun({"0.01", "12", "3"}, roster, core::BalanceRule::kEveryPair, 0xCAFEF00Du);
    EXPECT_GT(record.failures, 0);
    ExpectSameRecord(run_record::ParseRecord(run_record::SaveRecord(record), kSha256), record);
}

// ---- Refused files ---------------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::function<std::string(const std::string& saved)> edit;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// An edit of the parsed JSON, written back as a hand or a tool would.
std::function<std::string(const std::string&)> Edited(std::function<void(Json&)> change) {
    return [change](const std::string& saved) {
        Json json = Json::parse(saved);
        change(json);
        return json.dump(1, '\t');
    };
}

class RefusedRecords : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecords, WithAMessageNamingTheFault) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const std::string edited = GetParam().edit(run_record::SaveRecord(record));
    try {
        run_record::ParseRecord(edited, kSha256);
        ADD_FAILURE() << "accepted";
    } catch (const run_record::RecordError& e) {
        // {size} and {size+1} stand for the edited text's length and one past it.
        std::string expected = GetParam().message;
        for (const auto& [mark, value] : {std::pair<std::string, std::size_t>{"{size}", edited.size()},
                                          std::pair<std::string, std::size_t>{"{size+1}", edited.size() + 1}}) {
            const auto at = expected.find(mark);
            if (at != std::string::npos) expected.replace(at, mark.size(), std::to_string(value));
        }
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRecords, ::testing::Values(
    RefusedCase{"Empty", [](const std::string&) { return std::string(" \n"); }, "文件是空的，不是分组记录。"},
    RefusedCase{"Truncated", [](const std::string& s) { return s.substr(0, s.size() / 2); },
                "文件不是完整的JSON文本（第{size+1}字节处出错），可能被截断或改动过。"},
    RefusedCase{"TrailingText", [](const std::string& s) { return s + "x"; }, "文件不是完整的JSON文本（第{size}字节处出错），可能被截断或改动过。"},
    RefusedCase{"AnotherJson", [](const std::string&) { return std::string(R"({"name": "plot", "points": [1, 2]})"); },
                "文件不是本程序的分组记录（没有格式名）。"},
    RefusedCase{"AnArray", [](const std::string&) { return std::string("[1, 2, 3]"); },
                "文件不是本程序的分组记录（没有格式名）。"},
    RefusedCase{"AnotherFormat", Edited([](Json& j) { j["format"] = "table-export"; }),
                "文件不是本程序的分组记录（格式名为“table-export”）。"},
    RefusedCase{"WrongVersion", Edited([](Json& j) { j["version"] = 2; }), "记录的格式版本为2，本程序只能读取版本1。"},
    RefusedCase{"MissingMember", Edited([](Json& j) { j.erase("seedAtStart"); }), "记录不完整：缺少“seedAtStart”项。"},
    RefusedCase{"MissingNestedMember", Edited([](Json& j) { j["tolerance"].erase("text"); }),
                "记录不完整：缺少“tolerance.text”项。"},
    RefusedCase{"WrongType", Edited([](Json& j) { j["attempts"] = "1"; }), "记录中“attempts”项的类型不对。"},
    RefusedCase{"SeedOutOfRange", Edited([](Json& j) { j["seedAtStart"] = 4294967296LL; }),
                "记录中“seedAtStart”项的值无效。"},
    RefusedCase{"UnknownMember", Edited([](Json& j) { j["note"] = "added"; }), "记录中有本程序不认识的“note”项。"},
    RefusedCase{"UnknownNestedMember", Edited([](Json& j) { j["groups"][1]["members"][0]["note"] = 1; }),
                "记录中有本程序不认识的“groups[1].members[0].note”项。"},
    RefusedCase{"HexThatIsNotHex", Edited([](Json& j) { j["roster"][0]["id"] = Json{{"hex", "zz"}}; }),
                "记录中“roster[0].id”项的值无效。"},
    RefusedCase{"WeightEdited", Edited([](Json& j) { j["roster"][0]["weight"] = "181"; }),
                "名单的SHA-256校验值与记录不符：名单或校验值被改动过。"},
    RefusedCase{"HashEdited", Edited([](Json& j) { j["rosterSha256"] = std::string(64, '0'); }),
                "名单的SHA-256校验值与记录不符：名单或校验值被改动过。"},
    RefusedCase{"MemberMoved", Edited([](Json& j) {
                    j["groups"][0]["members"].push_back(j["groups"][1]["members"][2]);
                    j["groups"][1]["members"].erase(2);
                }),
                "第1组有4个成员，按发放顺序应为3个。"},
    RefusedCase{"RowTwice", Edited([](Json& j) { j["groups"][0]["members"][0]["row"] = 1; }),
                "名单第1行在分组中出现了不止一次。"},
    RefusedCase{"RowOutsideTheRoster", Edited([](Json& j) { j["groups"][1]["members"][0]["row"] = 7; }),
                "第2组第1个成员的行号7不在名单中。"},
    RefusedCase{"MemberTextEdited", Edited([](Json& j) { j["groups"][0]["members"][1]["weight"] = "999"; }),
                "第1组第2个成员的编号或体重与名单第2行不符。"},
    RefusedCase{"GroupMissing", Edited([](Json& j) { j["groups"].erase(1); }), "记录中有1个组，与组数2不符。"},
    RefusedCase{"SumEdited", Edited([](Json& j) { j["figures"]["groups"][0]["sum"] = "600"; }),
                "记录中的统计数字与分组不符：“figures”项被改动过。"},
    RefusedCase{"ToleranceValueEdited", Edited([](Json& j) { j["tolerance"]["value"] = "0.5"; }),
                "记录中的误差值与误差文字“0.05”不符。"},
    RefusedCase{"GroupCountValueEdited", Edited([](Json& j) { j["groupCount"]["value"] = 3; }),
                "记录中“groupCount.value”项与其文字“2”不符。"},
    RefusedCase{"AttemptsEdited", Edited([](Json& j) { j["attempts"] = 5; }), "记录中的尝试次数与失败次数不符。"},
    RefusedCase{"RuleUnknown", Edited([](Json& j) { j["rule"] = "median"; }), "记录中“rule”项的值无效。"},
    RefusedCase{"RunNumberEdited", Edited([](Json& j) { j["runNumber"] = 0; }), "记录中“runNumber”项的值无效。"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace

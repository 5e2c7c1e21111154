/*
 * Turns finished grouping runs into saved record text, reads that text back, and demands either
 * the same record or a refusal with the expected message. Round trips compare fields, digests and
 * the text saved again. The table of refusals starts from one valid record and changes its JSON or
 * its raw text without recomputing the digests, so each message also shows which check speaks
 * first. The last tests go through real files in a directory of their own, with missing paths,
 * special files, permissions and links.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>

#include "record_fixture.h"
#include "run_record/record_file.h"

namespace {

using record_testing::kSha256;
using record_testing::RecordOfRun;
using Json = nlohmann::ordered_json;

// The field comparisons name what differs, and the comparison of the saved texts at the end covers
// whatever else a record stores. The size checks are ASSERTs because the loops index both records
// by the sizes of the first. A failing ASSERT leaves only this helper; the calling test carries
// on.
void ExpectSameRecord(const run_record::RunRecord& a, const run_record::RunRecord& b) {
    EXPECT_EQ(a.dateTime, b.dateTime);
    EXPECT_EQ(a.programVersion, b.programVersion);
    EXPECT_EQ(a.runNumber, b.runNumber);
    EXPECT_EQ(a.parameters.seedAtStart, b.parameters.seedAtStart);
    EXPECT_EQ(a.parameters.seedAtEnd, b.parameters.seedAtEnd);
    EXPECT_EQ(a.parameters.toleranceText, b.parameters.toleranceText);
    EXPECT_EQ(a.parameters.tolerance, b.parameters.tolerance);
    EXPECT_EQ(a.parameters.totalText, b.parameters.totalText);
    EXPECT_EQ(a.parameters.groupCountText, b.parameters.groupCountText);
    EXPECT_EQ(a.parameters.rule, b.parameters.rule);
    EXPECT_EQ(a.parameters.attempts, b.parameters.attempts);
    EXPECT_EQ(a.parameters.failures, b.parameters.failures);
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
    EXPECT_EQ(a.contentSha256, b.contentSha256);
    EXPECT_EQ(run_record::SaveRecord(a), run_record::SaveRecord(b));  // the figures too
}

// Six rows that fill the saved text with escapes and odd forms: a quote, a backslash, a tab, bytes
// that are not UTF-8, blanks around an id, and the same id on rows 1 and 4. Cuts and byte changes
// in a record of this roster can therefore land inside such texts too.
struct MemoryRosterOfAwkwardTexts {
    core::MemoryRoster roster{
        {{"a\"1", "25kg"}, {"\\b", "2,5"}, {"鼠\t3", "3O"}, {"a\"1", "20"}, {"\xB4\xF3", "190"}, {" f ", "-7"}}};
};

TEST(RecordFile, RoundTripOfTheWorkedRun) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const std::string text = run_record::SaveRecord(record);
    EXPECT_NE(text.find("\"format\": \"subject-grouping-run-record\""), std::string::npos);
    ExpectSameRecord(run_record::ParseRecord(text, kSha256), record);
}

// The content hash covers the file's text as written, less its own member.
TEST(RecordFile, ContentHashIsTheDigestOfTheTextWithoutIt) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    std::string text = run_record::SaveRecord(record);
    // The member begins with the comma that parts it from the one before, so erasing it leaves
    // valid JSON without a dangling comma. The digest is taken over exactly that text, down to its
    // tabs and final newline.
    const std::string member = ",\n\t\"contentSha256\": \"" + record.contentSha256 + "\"";
    const auto at = text.find(member);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at + member.size(), text.size() - 3);  // written last, before "\n}\n"
    text.erase(at, member.size());
    EXPECT_EQ(record.contentSha256, run_record::ContentSha256(record, kSha256));
    run_record::RunRecord unsealed = record;
    unsealed.contentSha256.clear();
    EXPECT_EQ(run_record::ContentSha256(unsealed, kSha256), record.contentSha256);  // not part of itself
    std::string hex;
    // Each digest byte gives two lower-case digits, the high four bits first: 0xB4 becomes b4. The
    // byte must be unsigned, since a negative char shifted right would index outside the digits.
    for (unsigned char c : kSha256(text)) hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    EXPECT_EQ(hex, record.contentSha256);
}

// Texts of every kind reach the file and come back byte for byte.
TEST(RecordFile, RoundTripOfAwkwardTexts) {
    const core::MemoryRoster roster({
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
        // The tolerance 1e5120 is far above the largest double, about 1.8e308, so its text and
        // value are tried at an extreme together with the awkward cells.
        const auto record = RecordOfRun(
            {
                "1e5120",
                "8",
                "2",
            },
            roster, rule, 99u);
        const std::string text = run_record::SaveRecord(record);
        ExpectSameRecord(run_record::ParseRecord(text, kSha256), record);
        // The bytes B4 F3 CA F3 cannot stand in a JSON string, which must be valid Unicode, so the
        // id is stored as an object with a hex member. Without that form the bytes would have to
        // be replaced and could not come back unchanged.
        EXPECT_NE(text.find("\"hex\": \"b4f3caf3\""), std::string::npos);
    }
}

TEST(RecordFile, RoundTripAfterFailedAttemptsFromALaterSeed) {
    const auto roster = testing_support::NumberedRoster(
        {"181", "245", "199", "230", "210", "190", "222", "205", "187", "240", "201", "216"});
    const auto record = RecordOfRun({"0.01", "12", "3"}, roster, core::BalanceRule::kEveryPair, 0xCAFEF00Du);
    // Guards the test itself: if this seed passed at the first attempt, the round trip below would
    // no longer cover a record with failed attempts.
    EXPECT_GT(record.parameters.failures, 0);
    ExpectSameRecord(run_record::ParseRecord(run_record::SaveRecord(record), kSha256), record);
}

// A roster without subject rows in one group: the one run that passes without
// placing anybody.
TEST(RecordFile, RoundTripOfARunWithoutSubjects) {
    const auto record = RecordOfRun({"0.05", "0", "1"}, core::MemoryRoster());
    // An ASSERT, because the next line indexes the first group and would read outside an empty
    // list.
    ASSERT_EQ(record.groups.size(), 1u);
    EXPECT_TRUE(record.groups[0].members.empty());
    ExpectSameRecord(run_record::ParseRecord(run_record::SaveRecord(record), kSha256), record);
}

TEST(RecordFile, DeeplyNestedOrHugeTextIsRefusedWithoutCrashing) {
    // The brackets balance, so this is well-formed JSON 200000 levels deep. A reader that recursed
    // once per level without a limit could exhaust the stack instead of throwing.
    const std::string nested = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_THROW(run_record::ParseRecord(nested, kSha256), run_record::RecordError);
    // Larger than the largest record: refused by its size before a byte of
    // it is looked at, so the pages mapped for it are never touched.
    const std::size_t hugeSize = run_record::kMaxRecordFileBytes + 1;
    // Anonymous private pages get memory only when touched, and MAP_NORESERVE asks for no swap to
    // be set aside. That lets a view one byte over the limit exist without hundreds of gigabytes
    // behind it; filling a string of that size would need them.
    void* pages = mmap(nullptr, hugeSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    try {
        run_record::ParseRecord(std::string_view(static_cast<const char*>(pages), hugeSize), kSha256);
        ADD_FAILURE() << "accepted";
    } catch (const run_record::RecordError& e) {
        EXPECT_STREQ(e.what(), "文件超过372538 MB，不是本程序的分组记录。");
    }
    munmap(pages, hugeSize);
}

// Whatever is cut off or changed, the reader refuses with its own error or
// reads the same record (a change of white space between members); it never
// crashes nor accepts a different record.
TEST(RecordFile, EveryTruncationAndByteChangeIsRefusedOrHarmless) {
    const MemoryRosterOfAwkwardTexts roster;
    const auto record = RecordOfRun({"1e5120", "6", "3"}, roster.roster);
    const std::string saved = run_record::SaveRecord(record);
    // The text ends with a closing brace and a newline. Cutting only that newline would leave
    // complete JSON, so the lengths stop short of it. Steps of 3 keep the number of parses down.
    for (std::size_t length = 0; length < saved.size() - 2; length += 3) {
        EXPECT_THROW(run_record::ParseRecord(saved.substr(0, length), kSha256), run_record::RecordError) << length;
    }
    // The fixed seed gives the same 400 changes on every run, so the number n printed on a failure
    // identifies the change that caused it.
    std::mt19937 gen(11u);
    for (int n = 0; n < 400; ++n) {
        std::string changed = saved;
        // The new byte may happen to equal the old one, in which case the text is unchanged and
        // must be accepted.
        changed[gen() % changed.size()] = static_cast<char>(gen() % 256);
        try {
            const auto reread = run_record::ParseRecord(changed, kSha256);
            // An accepted change must save to the original text, which proves that nothing of the
            // record's content was altered. Only RecordError counts as a refusal; another
            // exception escapes the try block and fails the test.
            EXPECT_EQ(run_record::SaveRecord(reread), saved) << n;
        } catch (const run_record::RecordError&) {}
    }
}

// ---- Refused files ---------------------------------------------------------------

struct RefusedCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Receives the saved text of a valid record and returns the text to be refused. Cases that
    // replace the whole file ignore the argument.
    std::function<std::string(const std::string& saved)> edit;
    // The whole expected message, not a part of it, after its size marks have been filled in.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name as the parameter
// instead of the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// An edit of the parsed JSON, written back as a hand or a tool would.
std::function<std::string(const std::string&)> Edited(std::function<void(Json&)> change) {
    // Captures the change by value, because the parameter is gone by the time a test calls the
    // returned function.
    return [change](const std::string& saved) {
        // The ordered JSON type keeps members in file order, so apart from white space the output
        // differs from the saved text only by the change. Parsing keeps one of two members with
        // the same name, so the cases with repeated members edit the text directly instead.
        Json json = Json::parse(saved);
        change(json);
        return json.dump(1, '\t');
    };
}

class RefusedRecords : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecords, WithAMessageNamingTheFault) {
    // Six subjects in two groups of three; the indexes, row numbers and counts in the table below
    // rely on this shape.
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const std::string edited = GetParam().edit(run_record::SaveRecord(record));
    try {
        run_record::ParseRecord(edited, kSha256);
        ADD_FAILURE() << "accepted";
    } catch (const run_record::RecordError& e) {
        // {size} and {size+1} stand for the edited text's length and one past it.
        std::string expected = GetParam().message;
        // The length is known only after the edit. For an edited text of 100 bytes, the truncated
        // case expects byte 101, one past the end, and the trailing-text case expects byte 100,
        // the added x itself. The closing brace in the mark keeps {size} from matching inside
        // {size+1}.
        for (const auto& [mark, value] : {std::pair<std::string, std::size_t>{"{size}", edited.size()},
                                          std::pair<std::string, std::size_t>{"{size+1}", edited.size() + 1}}) {
            const auto at = expected.find(mark);
            if (at != std::string::npos) expected.replace(at, mark.size(), std::to_string(value));
        }
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

// Many edits break more than one rule, and the expected message fixes which is reported. A changed
// roster weight also disagrees with the group member and the content digest, yet the roster digest
// is named. A changed date touches no narrower rule, so it is left to the content digest.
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
    RefusedCase{"ADesignFile", Edited([](Json& j) { j["format"] = "subject-grouping-design"; }),
                "文件是分组设计，不是分组运行记录；请打开分组运行记录文件。"},
    RefusedCase{"FormatNameNotText", Edited([](Json& j) { j["format"] = 7; }), "文件不是本程序的分组记录（格式名无效）。"},
    RefusedCase{"VersionNotANumber", Edited([](Json& j) { j["version"] = "1"; }), "记录的格式版本无效，本程序只能读取版本1至4。"},
    RefusedCase{"WrongVersion", Edited([](Json& j) { j["version"] = 5; }), "记录的格式版本为5，本程序只能读取版本1至4。"},
    // A plain run's record claiming the version of a search lacks the search.
    RefusedCase{"PlainRecordAsVersion4", Edited([](Json& j) { j["version"] = 4; }), "记录不完整：缺少“search”项。"},
    // A plain run's record claiming the version of a designed run lacks the design.
    RefusedCase{"PlainRecordAsVersion3", Edited([](Json& j) { j["version"] = 3; }), "记录不完整：缺少“design”项。"},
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
    RefusedCase{"DateTimeEdited", Edited([](Json& j) { j["dateTime"] = "2026-12-21 08:00:00"; }),
                "记录内容与其SHA-256校验值不符：记录在保存后被改动过。"},
    RefusedCase{"SeedEdited", Edited([](Json& j) { j["seedAtStart"] = 1; }),
                "记录内容与其SHA-256校验值不符：记录在保存后被改动过。"},
    RefusedCase{"ContentHashMissing", Edited([](Json& j) { j.erase("contentSha256"); }),
                "记录不完整：缺少“contentSha256”项。"},
    RefusedCase{"WeightEdited", Edited([](Json& j) { j["roster"][0]["weight"] = "181"; }),
                "名单的SHA-256校验值与记录不符：名单或校验值被改动过。"},
    RefusedCase{"HashEdited", Edited([](Json& j) { j["rosterSha256"] = std::string(64, '0'); }),
                "名单的SHA-256校验值与记录不符：名单或校验值被改动过。"},
    RefusedCase{"MemberMoved", Edited([](Json& j) {
                    // The member is copied before it is erased, so all six rows still appear
                    // exactly once. Only the sizes are wrong, 4 and 2 instead of 3 and 3, and the
                    // size check has to notice it.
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
    RefusedCase{"SumEdited", Edited([](Json& j) { j["figures"]["balanceTestCounted"]["groups"][0]["sum"] = "600"; }),
                "记录中的统计数字与分组不符：“figures”项被改动过。"},
    RefusedCase{"ToleranceValueEdited", Edited([](Json& j) { j["tolerance"]["value"] = "0.5"; }),
                "记录中的误差值与误差文字“0.05”不符。"},
    RefusedCase{"GroupCountValueEdited", Edited([](Json& j) { j["groupCount"]["value"] = 3; }),
                "记录中“groupCount.value”项与其文字“2”不符。"},
    RefusedCase{"AttemptsEdited", Edited([](Json& j) { j["attempts"] = 5; }), "记录中的尝试次数与失败次数不符。"},
    RefusedCase{"RuleUnknown", Edited([](Json& j) { j["rule"] = "median"; }), "记录中“rule”项的值无效。"},
    RefusedCase{"RunNumberEdited", Edited([](Json& j) { j["runNumber"] = 0; }), "记录中“runNumber”项的值无效。"},
    // Beyond what a run of this program can produce: refused before any digest
    // or figure is recomputed, naming what is over.
    RefusedCase{"RosterBeyondTheLimit", Edited([](Json& j) {
                    // Adds rows 7 to 10001 to the six present, one row over the limit of 10000.
                    // The total still says 6, so the limit must be reported before that
                    // disagreement.
                    for (int r = 7; r <= 10001; ++r) j["roster"].push_back({{"row", r}, {"id", "x"}, {"weight", "1"}});
                }),
                "记录的名单有10001行，超过本程序的上限10000行。"},
    RefusedCase{"GroupCountBeyondTheLimit", Edited([](Json& j) { j["groupCount"] = {{"text", "10001"}, {"value", 10001}}; }),
                "记录中的分组数为10001，超过本程序的上限10000。"},
    RefusedCase{"AttemptsBeyondAnyRun", Edited([](Json& j) {
                    // Attempts stay one above failures, as when the last attempt succeeds, so the
                    // limit is at fault and not a mismatch between the two counts.
                    j["attempts"] = 100002;
                    j["failures"] = 100001;
                }),
                "记录中的尝试次数为100002，一次运行最多只有100001次尝试。"},
    RefusedCase{"IdBeyondTheCellLimit", Edited([](Json& j) { j["roster"][2]["id"] = std::string(32768, 'x'); }),
                "记录中“roster[2].id”项有32768个字符，超过本程序的上限32767个。"},
    RefusedCase{"ToleranceTextBeyondTheBoxLimit", Edited([](Json& j) {
                    // The 4 characters of the number and 32764 blanks make 32768, one over the
                    // limit. The number in front is unchanged, so the length is the reason for
                    // refusal.
                    j["tolerance"]["text"] = "0.05" + std::string(32764, ' ');
                }),
                "记录中“tolerance.text”项有32768个字符，超过本程序的上限32767个。"},
    RefusedCase{"TotalNotTheRosterSize", Edited([](Json& j) { j["total"] = {{"text", "4"}, {"value", 4}}; }),
                "记录中的总数量4与名单的6行不符。"},
    // Wherever a member appears twice, as a reader would see only one of them.
    RefusedCase{"RepeatedMemberInAGroup", [](const std::string& s) {
                    std::string text = s;
                    // The search text relies on the spacing SaveRecord writes. If that changed,
                    // find would return npos and replace would throw, so the case would fail
                    // instead of passing untested.
                    const std::string members = "\"group\": 2, \"members\": [";
                    text.replace(text.find(members), members.size(), "\"group\": 2, \"group\": 2, \"members\": [");
                    return text;
                },
                "记录中“groups[1].group”项出现了不止一次。"},
    RefusedCase{"RepeatedMemberInTheFigures", [](const std::string& s) {
                    std::string text = s;
                    // Renaming the first neighbours list gives its object two groups members. The
                    // list is then missing as well, but the repetition is what must be reported.
                    const std::string neighbours = "\"neighbours\": [";
                    text.replace(text.find(neighbours), neighbours.size(), "\"groups\": [");
                    return text;
                },
                "记录中“figures.balanceTestCounted.groups”项出现了不止一次。"},
    RefusedCase{"RepeatedMemberDeepInTheFigures", [](const std::string& s) {
                    std::string text = s;
                    // The first kind in the text lies inside an element of a list, so the message
                    // must give the full path, index included.
                    const std::string kind = "\"kind\": ";
                    text.replace(text.find(kind), kind.size(), "\"kind\": \"value\", \"kind\": ");
                    return text;
                },
                "记录中“figures.balanceTestCounted.neighbours[0].kind”项出现了不止一次。"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace

namespace {

// Gives each test a directory of its own, so the tests can count its entries and plant links
// without meeting each other's files.
class RecordFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps the tests of this class apart when they run at the
        // same time.
        directory_ = std::filesystem::temp_directory_path() /
                     ("run_record_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    // Runs after a failed ASSERT in the test body too. A symbolic link is removed itself, not its
    // target, so the looping link does no harm here.
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::filesystem::path directory_;
};

TEST_F(RecordFileOnDisk, SavedAndLoadedUnderAChineseName) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const auto path = directory_ / "分组记录.json";
    run_record::SaveRecordFile(path, record);
    // After a successful save, no file with the .tmp suffix may remain beside the record.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    ExpectSameRecord(run_record::LoadRecordFile(path, kSha256), record);
}

TEST_F(RecordFileOnDisk, MissingFileOrDirectoryNamed) {
    const auto missing = directory_ / "none.json";
    try {
        run_record::LoadRecordFile(missing, kSha256);
        ADD_FAILURE() << "loaded";
    } catch (const run_record::RecordError& e) {
        EXPECT_EQ(std::string(e.what()), "无法打开文件“" + missing.string() + "”：文件或文件夹不存在。");
    }
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    // The parent directory is what is missing, since saving to a new name in an existing directory
    // is allowed. The message names the full path of the record.
    const auto unwritable = directory_ / "no such directory" / "r.json";
    try {
        run_record::SaveRecordFile(unwritable, record);
        ADD_FAILURE() << "saved";
    } catch (const run_record::RecordError& e) {
        EXPECT_EQ(std::string(e.what()), "无法写入文件“" + unwritable.string() + "”：文件或文件夹不存在。");
    }
}

// Opened to verify: only a regular file is read, and the message says what
// the path is instead (a pipe without a writer would otherwise block).
TEST_F(RecordFileOnDisk, WhatIsNotARecordFileIsNamedForWhatItIs) {
    const auto pipe = directory_ / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto loop = directory_ / "loop.json";
    // A relative target is resolved from the link's own directory, so this link points to itself
    // and following it never reaches a file.
    std::filesystem::create_symlink("loop.json", loop);
    // Each entry pairs a path with the reason expected in the message. Reading /dev/zero would
    // never reach an end, so it has to be refused by its type and not by its content.
    const struct {
        std::filesystem::path path;
        std::string reason;
    } cases[] = {
        {directory_, "这是一个文件夹"},
        {pipe, "这是一个命名管道（FIFO），不是普通文件"},
        {loop, "符号链接太多或形成了循环，找不到真正的文件"},
        {"/dev/zero", "这是一个设备，不是普通文件"},
    };
    for (const auto& c : cases) {
        try {
            run_record::LoadRecordFile(c.path, kSha256);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const run_record::RecordError& e) {
            EXPECT_EQ(std::string(e.what()), "无法打开文件“" + c.path.string() + "”：" + c.reason + "。");
        }
    }
}

// The record is saved like every other file: its permissions kept, a link
// planted at a fixed name beside it harmless, a read-only record kept.
TEST_F(RecordFileOnDisk, SavingKeepsPermissionsAndFollowsNoPlantedLink) {
    const auto record = RecordOfRun({"0.05", "6", "2"}, record_testing::kSixSubjects);
    const auto path = directory_ / "r.json";
    const auto victim = directory_ / "victim";
    { std::ofstream(victim) << "victim"; }
    // Stands where a save with a fixed temporary name would write. Opening that name for writing
    // would follow the link and overwrite victim, which is read back below.
    std::filesystem::create_symlink("victim", directory_ / "r.json.tmp");
    { std::ofstream(path) << "old"; }
    ::chmod(path.c_str(), 0600);
    run_record::SaveRecordFile(path, record);
    ExpectSameRecord(run_record::LoadRecordFile(path, kSha256), record);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits and keeps the permission bits. Replacing the file with a
    // newly created one would lose 0600 unless the mode were carried over.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim");

    ::chmod(path.c_str(), 0444);
    // Three groups instead of two, so the record differs from the stored one and a wrongful
    // overwrite would show in the comparison below.
    const auto other = RecordOfRun({"0.05", "6", "3"}, record_testing::kSixSubjects);
    try {
        // Renaming a new file over an old one needs write permission on the directory, not on the
        // old file. Mode 0444 alone would not stop such a replacement, so the refusal has to come
        // from a check of the file itself.
        run_record::SaveRecordFile(path, other);
        ADD_FAILURE() << "saved";
    } catch (const run_record::RecordError& e) {
        EXPECT_EQ(std::string(e.what()), "无法写入文件“" + path.string() + "”：这个文件是只读的，没有改动它。");
    }
    ExpectSameRecord(run_record::LoadRecordFile(path, kSha256), record);
    std::vector<std::string> names;
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // Neither the successful save nor the refused one leaves a temporary file behind, and the
    // planted link is still in place.
    EXPECT_EQ(names, (std::vector<std::string>{"r.json", "r.json.tmp", "victim"}));
}

}  // namespace

// Treatments, blinded codes, the key and its digest in the record.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/blind_codes.h"
#include "core/treatment_plan.h"
#include "roster_io/csv_writers.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/blind_key.h"
#include "run_record/coded_list.h"
#include "run_record/design_file.h"
#include "run_record/planned_record.h"
#include "run_record/record_file.h"
#include "tests/run_record/record_fixture.h"

namespace {

using record_testing::kContext;
using record_testing::kSha256;

// Fixed, so that the same outcome, plan and context give the same key and digest on each run.
constexpr const char* kSalt = "0123456789abcdef0123456789abcdef";

// Twelve weights with a mean of 200 and four of them equal, so the grouping also meets ties.
const core::MemoryRoster kTwelve = testing_support::NumberedRoster(
    {"180", "220", "200", "200", "210", "190", "205", "195", "185", "215", "200", "200"});

// Runs the shared grouping fixture on kTwelve. Calls with the same seed repeat the same run, so
// tests can call it again instead of passing an outcome around.
core::GroupingOutcome OutcomeOfTwelve(std::uint32_t seed = 0) {
    const auto result = testing_support::RecordGroupingRunWith({"0.05", "12", "4"}, kTwelve,
                                                               core::BalanceRule::kNeighbouringGroups, seed);
    EXPECT_TRUE(result.outcome.has_value());
    return *result.outcome;
}

// The plan most tests start from: one treatment for each of the four groups, letter codes and
// three study fields. Tests that need a different coding or treatment change their own copy.
core::TreatmentPlan BlindedPlan() {
    core::TreatmentPlan plan;
    plan.treatments = {"溶媒对照", "低剂量", "中剂量", "高剂量"};
    plan.coding = core::BlindCoding::kLetters;
    plan.study = {"TX-2026-07", "王敏", "第一批"};
    return plan;
}

// Worked by hand from the random source's definition: the pool's entry at
// Below(pool size), removed, for each group in turn.
TEST(BlindCodes, DrawnAsDefinedFromTheSeedAtTheRunsEnd) {
    struct Case {
        core::BlindCoding coding;
        std::int32_t groups;
        std::uint32_t seed;
        std::vector<std::string> codes;
    };
    // Codes stand in group order: in the first case group 3 gets D and group 4 gets C. The cases
    // include the largest 32-bit seed, and 26 groups, which use up the whole alphabet so that the
    // last draw is from a pool of one.
    const Case cases[] = {
        {core::BlindCoding::kLetters, 4, 0, {"A", "B", "D", "C"}},
        {core::BlindCoding::kLetters, 4, 12345, {"B", "A", "C", "D"}},
        {core::BlindCoding::kDigits, 3, 0, {"100", "129", "875"}},
        {core::BlindCoding::kDigits, 5, 4294967295u, {"971", "281", "567", "218", "886"}},
        {core::BlindCoding::kLetters, 26, 777, {"J", "S", "F", "W", "B", "L", "M", "R", "Y", "I", "G", "K", "Q",
                                                "X", "O", "C", "A", "N", "U", "T", "P", "V", "D", "H", "Z", "E"}},
    };
    for (const Case& c : cases) {
        const core::CodeAssignment codes = core::AssignCodes(c.coding, c.groups, c.seed);
        EXPECT_EQ(codes.codeOfGroup, c.codes) << c.groups << " groups from " << c.seed;
        // The assignment keeps the seed it was drawn from, which lets a record be checked against
        // its run later.
        EXPECT_EQ(codes.drawSeed, c.seed);
    }
}

TEST(TreatmentPlan, RefusesWhatCannotNameOrCodeTheGroups) {
    struct Case {
        const char* what;
        std::vector<std::string> treatments;
        core::BlindCoding coding;
        std::int32_t groups;
        const char* refusal;
    };
    // An empty refusal means the plan is accepted. The letter and length limits are tried on both
    // sides: 26 and 27 groups, 32767 and 32768 characters. Names are trimmed before they are
    // compared, so " 甲 " clashes with the first group and is quoted without its spaces. A coding
    // may also stand without treatment names.
    const Case cases[] = {
        {"one per group", {"甲", "乙", "丙"}, core::BlindCoding::kNone, 3, ""},
        {"too few", {"甲", "乙"}, core::BlindCoding::kNone, 3, "给出了2个处理，但分组数为3，须每组一个处理!"},
        {"the same after trimming",
         {"甲", "乙", " 甲 "},
         core::BlindCoding::kLetters,
         3,
         "第1组与第3组的处理名称相同（“甲”）!"},
        {"blank", {"甲", "  "}, core::BlindCoding::kNone, 2, "第2组的处理名称为空!"},
        {"27 groups of letters", {}, core::BlindCoding::kLetters, 27, "字母编码最多只能用于26组，现有27组!"},
        {"26 groups of letters", {}, core::BlindCoding::kLetters, 26, ""},
        {"901 groups of digits", {}, core::BlindCoding::kDigits, 901, "三位数编码最多只能用于900组，现有901组!"},
        {"a name of 32767 characters", {std::string(32767, 'x'), "乙"}, core::BlindCoding::kNone, 2, ""},
        {"a name of 32768 characters",
         {std::string(32767, 'x') + "y", "乙"},
         core::BlindCoding::kNone,
         2,
         "文本不能超过32767个字符!"},
    };
    for (const Case& c : cases) {
        core::TreatmentPlan plan;
        plan.treatments = c.treatments;
        plan.coding = c.coding;
        EXPECT_EQ(core::TreatmentPlanRefusal(plan, c.groups), c.refusal) << c.what;
    }
}

// Follows a blinded plan through saving and parsing. The record must identify its key by digest
// and yield the codes again, while the treatment names stay in the key.
TEST(BlindedRecord, HoldsTheKeysDigestAndNeverATreatment) {
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), BlindedPlan(), kContext, kSha256, kSalt);
    ASSERT_TRUE(made.codes && made.key);
    const std::string saved = run_record::SaveRecord(made.record);
    for (const char* treatment : {"溶媒对照", "低剂量", "中剂量", "高剂量"})
        EXPECT_EQ(saved.find(treatment), std::string::npos);
    // The study fields do go into the record. Without this check, a record that had lost the whole
    // plan would pass the search above.
    EXPECT_NE(saved.find("TX-2026-07"), std::string::npos);

    const run_record::RunRecord read = run_record::ParseRecord(saved, kSha256);
    ASSERT_TRUE(read.plan && read.plan->blinding);
    EXPECT_EQ(*read.plan, *made.record.plan);
    // The digest stored in the record is the one computed from the key itself, so whoever holds
    // both can tell whether they match.
    EXPECT_EQ(read.plan->blinding->keySha256, run_record::KeySha256(*made.key, kSha256));
    // The codes follow from the record alone.
    EXPECT_EQ(run_record::RecordedCodes(read), made.codes);
    // The codes are drawn from the seed the grouping ended with. The record holds that seed, so
    // RecordedCodes can work them out again without the key.
    EXPECT_EQ(made.codes->drawSeed, read.parameters.seedAtEnd);
    EXPECT_EQ(run_record::KeyRefusal(read, *made.key, kSha256), "");
    // Saving what was parsed gives the same bytes, so opening and saving a record again changes
    // nothing in it.
    EXPECT_EQ(run_record::SaveRecord(read), saved);
}

TEST(BlindedRecord, WithoutAPlanTheRecordIsByteForByteTheRecordOfTheRun) {
    const core::GroupingOutcome outcome = OutcomeOfTwelve();
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(outcome, core::TreatmentPlan{}, kContext, kSha256, kSalt);
    // An empty plan yields no codes, no key and no plan section, which is what lets the two saved
    // texts below be equal.
    EXPECT_FALSE(made.codes || made.key || made.record.plan);
    EXPECT_EQ(run_record::SaveRecord(made.record),
              run_record::SaveRecord(run_record::MakeRecord(outcome, kContext, kSha256)));
}

// Without a coding there is nothing to hide: the treatment names go into the record itself and no
// key is made.
TEST(BlindedRecord, NamedTreatmentsWithoutBlindingAreKeptInTheRecord) {
    core::TreatmentPlan plan = BlindedPlan();
    plan.coding = core::BlindCoding::kNone;
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), plan, kContext, kSha256, kSalt);
    EXPECT_FALSE(made.key);
    const run_record::RunRecord read = run_record::ParseRecord(run_record::SaveRecord(made.record), kSha256);
    ASSERT_TRUE(read.plan);
    EXPECT_EQ(read.plan->treatments, plan.treatments);
    EXPECT_FALSE(read.plan->blinding);
}

TEST(BlindedRecord, AnEditedAllocationIsRefused) {
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), BlindedPlan(), kContext, kSha256, kSalt);
    const std::string saved = run_record::SaveRecord(made.record);
    // Changes the first occurrence in a copy, so each case starts from the untouched record. The
    // expectation catches a search text that no longer matches how SaveRecord writes it.
    const auto edited = [&saved](const std::string& from, const std::string& to) {
        std::string text = saved;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Spelled as in the saved file, with the space after the colon, and including the number so
    // that the whole value is replaced.
    const std::string drawSeed = "\"drawSeed\": " + std::to_string(made.record.parameters.seedAtEnd);
    struct Case {
        std::string text;
        std::string refusal;
    };
    // The first three edits alter the content too, yet each expects its own message, so those
    // checks have to come before the comparison of the record's checksum. The last edit leaves a
    // well-formed record, and the checksum is what gives it away.
    const Case cases[] = {
        {edited(drawSeed, "\"drawSeed\": 7"),
         "记录中盲法编码的随机种子7与分组结束时的种子" + std::to_string(made.record.parameters.seedAtEnd) + "不符。"},
        {edited("\"treatments\": []", "\"treatments\": [\"甲\", \"乙\", \"丙\", \"丁\"]"),
         "记录采用盲法编码，却含有各组的处理名称。"},
        {edited("\"codes\": \"letters\"", "\"codes\": \"colours\""), "记录中“allocation.blinding.codes”项的值无效。"},
        {edited("王敏", "李雷"), "记录内容与其SHA-256校验值不符：记录在保存后被改动过。"},
    };
    for (const Case& c : cases) {
        try {
            run_record::ParseRecord(c.text, kSha256);
            // Reached when the edited record parses. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.refusal;
        } catch (const run_record::RecordError& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

// Sets one record against its own key, keys of other runs and altered copies of its key. Each
// refusal must name the actual reason and not just report a mismatch.
TEST(BlindKey, BelongsOnlyToItsOwnRecord) {
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), BlindedPlan(), kContext, kSha256, kSalt);
    const run_record::BlindKey& key = *made.key;
    // The same roster, seed and plan run at another time. The groups and codes come out equal, so
    // the run's own details in the key are what tells the two apart.
    run_record::RecordContext later = kContext;
    later.dateTime = "2026-12-23 09:30:00";
    const run_record::PlannedRecord rerun =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), BlindedPlan(), later, kSha256, kSalt);
    // One weight differs, 181 in place of 180, which is enough to give the roster another digest.
    const auto otherRoster = testing_support::RecordGroupingRunWith(
        {"0.05", "12", "4"},
        testing_support::NumberedRoster(
            {"181", "220", "200", "200", "210", "190", "205", "195", "185", "215", "200", "200"}),
        core::BalanceRule::kNeighbouringGroups);
    const run_record::PlannedRecord other =
        run_record::MakePlannedRecord(*otherRoster.outcome, BlindedPlan(), kContext, kSha256, kSalt);
    // The same plan without a coding. This record has no key of its own, so it is tried with the
    // blinded run's key.
    core::TreatmentPlan named = BlindedPlan();
    named.coding = core::BlindCoding::kNone;
    const run_record::PlannedRecord unblinded =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), named, kContext, kSha256, kSalt);

    // Codes and groups stay right and just a name changes, which leaves the digest to reveal it.
    run_record::BlindKey renamed = key;
    renamed.entries[0].treatment = "生理盐水";
    run_record::BlindKey swapped = key;
    // Exchanging the groups of two entries has the same effect as exchanging their codes. The
    // refusal expected is about the codes, so they are compared with the recomputed ones before
    // the digest is.
    std::swap(swapped.entries[0].group, swapped.entries[1].group);
    // The salt enters the digest, so changing it alone breaks the match even though every entry is
    // untouched.
    run_record::BlindKey resalted = key;
    resalted.salt = "fedcba9876543210fedcba9876543210";

    // Holds references, so the records and keys put in the table must be objects that outlive it,
    // as the locals above do.
    struct Case {
        const char* what;
        const run_record::RunRecord& record;
        const run_record::BlindKey& key;
        std::string refusal;
    };
    const Case cases[] = {
        {"its own", made.record, key, ""},
        {"another run's key", made.record, *rerun.key,
         "钥匙属于另一次分组（运行时间2026-12-23 09:30:00，第3次分组，起始随机种子0），不是这份记录的钥匙。"},
        {"another roster's key", made.record, *other.key,
         "钥匙属于另一份名单的分组（名单SHA-256不同），不是这份记录的钥匙。"},
        {"a renamed treatment", made.record, renamed,
         "钥匙的SHA-256与记录中的不符：钥匙在保存后被改动过（如处理名称）。"},
        {"another salt", made.record, resalted, "钥匙的SHA-256与记录中的不符：钥匙在保存后被改动过（如处理名称）。"},
        {"two codes swapped", made.record, swapped,
         "钥匙中编码“" + swapped.entries[0].code + "”对应第" + std::to_string(swapped.entries[0].group) +
             "组，与记录重算的编码不符。"},
        {"a record without blinding", unblinded.record, key, "记录没有采用盲法编码，没有对应的钥匙。"},
    };
    for (const Case& c : cases) EXPECT_EQ(run_record::KeyRefusal(c.record, c.key, kSha256), c.refusal) << c.what;
}

// Gives each test a folder to write key files in. The process number in its name keeps test
// programs running at the same time apart; tests within one process reuse the name, so TearDown
// has to clear it.
class KeyFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("blind-key-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

// Writes one key sheet in both formats and loads each file again. Digit codes are used because
// they look like numbers, yet must come back as the same text.
TEST_F(KeyFiles, CsvAndXlsxReadBackAsTheKeyTheyHold) {
    core::TreatmentPlan plan = BlindedPlan();
    plan.treatments[1] = "=低剂量,\"10 mg\"";  // a formula guard and quoting to undo
    plan.coding = core::BlindCoding::kDigits;
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), plan, kContext, kSha256, kSalt);
    const roster_io::Sheet sheet = run_record::KeySheet(*made.key);
    {
        // The inner scope closes the file before it is loaded, and binary mode keeps the line ends
        // as WriteCsv made them.
        std::ofstream csv(Path("key.csv"), std::ios::binary);
        csv << roster_io::WriteCsv(run_record::SheetTexts(sheet));
    }
    roster_io::WriteSheetXlsxFile(Path("key.xlsx"), "钥匙", sheet);
    for (const char* name : {"key.csv", "key.xlsx"}) {
        const run_record::BlindKey read = run_record::LoadKeyFile(Path(name));
        // Compares the whole key. The next check goes further and shows that a key loaded from a
        // file is still accepted by the record, digest included.
        EXPECT_EQ(read, *made.key) << name;
        EXPECT_EQ(run_record::KeyRefusal(made.record, read, kSha256), "") << name;
    }
}

TEST_F(KeyFiles, AFileThatIsNoKeyIsRefusedNamingIt) {
    {
        std::ofstream csv(Path("roster.csv"), std::ios::binary);
        // A sound roster as CSV, so the refusal comes from the missing warning line and not from a
        // file that cannot be read.
        csv << "编号,体重\r\n1,180\r\n";
    }
    try {
        run_record::LoadKeyFile(Path("roster.csv"));
        ADD_FAILURE() << "accepted";
    } catch (const run_record::KeyFileError& error) {
        // The message carries the path as it was passed in, so the expected text is built from the
        // same call to Path.
        EXPECT_EQ(error.what(),
                  "钥匙文件“" + Path("roster.csv") + "”：文件不是本程序保存的盲法钥匙（没有开头的警告行）。");
    }
}

// Checks the list for both orders: no treatment or group label may appear, each code must lead
// back to the subject's own group, and the rows must be sorted by the chosen column.
TEST(CodedList, ShowsCodesOnlySortedByIdOrByCode) {
    const run_record::PlannedRecord made =
        run_record::MakePlannedRecord(OutcomeOfTwelve(), BlindedPlan(), kContext, kSha256, kSalt);
    for (const auto order : {run_record::CodedListOrder::kById, run_record::CodedListOrder::kByCode}) {
        const roster_io::TextTable table =
            run_record::SheetTexts(run_record::CodedListSheet(made.record, *made.codes, order));
        const std::string csv = roster_io::WriteCsv(table);
        // Searching the finished CSV covers all cells at once, captions included. The group labels
        // are looked for as well, since they would give the allocation away as surely as the
        // treatment names.
        for (const char* hidden : {"溶媒对照", "低剂量", "中剂量", "高剂量", "1组", "组别"}) {
            EXPECT_EQ(csv.find(hidden), std::string::npos) << hidden;
        }
        // The study's rows, an empty row, the heading, then one row a subject.
        ASSERT_EQ(table.size(), 3u + 1 + 1 + 12);
        // Safe to index because the assertion above has stopped the test unless there are 17 rows:
        // three for the study, one empty, one heading and twelve subjects.
        EXPECT_EQ(table[4], (roster_io::Row{"编号", "体重", "编码"}));
        std::vector<std::string> keys;
        for (std::size_t r = 5; r < table.size(); ++r) {
            // Turns the printed code back into a group number counted from 1. An assertion is
            // needed on it, because a 0 would make the index group - 1 below wrap round to a huge
            // number.
            const std::int32_t group = made.codes->GroupOf(table[r][2]);
            ASSERT_GT(group, 0);
            // Each subject's code is its group's.
            bool inGroup = false;
            // ID and weight must both match one member of that group, so a code printed beside the
            // wrong subject is found.
            for (const auto& member : made.record.groups[static_cast<std::size_t>(group - 1)].members)
                inGroup = inGroup || (member.id == table[r][0] && member.weight == table[r][1]);
            EXPECT_TRUE(inGroup) << table[r][0];
            // Collects the column the list should be sorted by: the first for IDs, the third for
            // codes.
            keys.push_back(order == run_record::CodedListOrder::kById ? table[r][0] : table[r][2]);
        }
        // The order is that of texts, not numbers: "10" sorts before "2".
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
}

// A design without a plan keeps version 1 of the format, and a plan raises it to 2. Both versions
// are told apart by the saved text itself.
TEST(PlannedDesignFile, TheSavedPlanOpensAgainAndADesignWithoutOneIsSavedAsBefore) {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal}};
    const std::string plain = run_record::SaveDesign(design);
    // The comma belongs to the search text, so a version such as 10 would not match.
    EXPECT_NE(plain.find("\"version\": 1,"), std::string::npos);
    EXPECT_EQ(plain.find("treatments"), std::string::npos);

    design.plan = BlindedPlan();
    const std::string planned = run_record::SaveDesign(design);
    EXPECT_NE(planned.find("\"version\": 2,"), std::string::npos);
    const core::Design read = run_record::ParseDesign(planned);
    EXPECT_EQ(read.plan, design.plan);
    // Saving the parsed design gives the same bytes, so no part of the plan is lost or reordered
    // on the way.
    EXPECT_EQ(run_record::SaveDesign(read), planned);

    std::string twice = planned;
    // Gives group 3 the name of group 2 directly in the file, which shows that parsing applies the
    // rule of one distinct treatment per group and not just the JSON syntax.
    twice.replace(twice.find("\"中剂量\""), std::string("\"中剂量\"").size(), "\"低剂量\"");
    try {
        run_record::ParseDesign(twice);
        ADD_FAILURE() << "accepted";
    } catch (const run_record::DesignFileError& error) {
        // Both sides are C strings here, so the contents are compared with STREQ; EXPECT_EQ would
        // compare the two pointers.
        EXPECT_STREQ(error.what(), "第2组与第3组的处理名称相同（“低剂量”）。");
    }
}

}  // namespace

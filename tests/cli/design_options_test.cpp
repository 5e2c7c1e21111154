// The design given on the command line: the roster's further columns named
// by their headings, strata and measures from the options, the seed, and
// the long form carrying every column.

#include <gtest/gtest.h>

#include <map>

#include "cli/design_options.h"
#include "core/design.h"
#include "program_run.h"
#include "run_record/design_file.h"
#include "scratch.h"
#include "window_first_run.h"

namespace {

using cli_testing::ReadWhole;
using cli_testing::RunProgram;
using cli_testing::TableOf;
using cli_testing::WriteWhole;

// The tests give a design to the grouping program, by options or by a saved file, and compare the
// groups, messages and exit status. Group runs the program on a roster and splits its long form
// into cells, which GroupsOf cuts down to pairs of group and ID. CoreGroups gets the same pairs by
// calling the core in this process, so the two lists can be compared directly, order included. A
// refused command is expected to end with status 2, a run stopped by its own message with status
// 1. Unlike a path, kRats holds the roster's content, which Group writes out afresh for each run.
const std::string kRats = ReadWhole(GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv");

// Rows and heading stay empty when the program fails, so a test checks the status before it relies
// on them. Group fills the members by position, so the result must stay first.
struct Grouped {
    cli_testing::ProgramResult result;
    std::vector<std::vector<std::string>> rows;  // the long form without its heading
    std::vector<std::string> heading;
};

// The roster is always roster.csv in a folder local to this call. A test that needs a file before
// or after the run must pass its full path, as is done for designs and records.
Grouped Group(const std::string& roster, std::vector<std::string> options) {
    ScratchFolder folder;
    WriteWhole(folder / "roster.csv", roster);
    options.insert(options.begin(), {"group", "roster.csv"});
    Grouped grouped{RunProgram(GROUPING_CLI, options, folder.Path()), {}, {}};
    // Only a successful run is sure to have a table; front() on an empty one would be undefined.
    if (grouped.result.status == 0) {
        grouped.rows = TableOf(grouped.result.out);
        grouped.heading = grouped.rows.front();
        grouped.rows.erase(grouped.rows.begin());
    }
    return grouped;
}

// The groups the core deals from seed 0 with this design, as (group, ID).
std::vector<std::pair<std::string, std::string>> CoreGroups(const std::string& roster, const core::Design& design,
                                                            const std::string& groupCount) {
    // BlockRoster keeps a reference to this block, so the block must outlive it.
    roster_io::Block block = roster_io::ReadBlockFromBytes(roster);
    // Adapts the parsed block to the interface through which the core reads its roster.
    class BlockRoster : public core::Roster {
    public:
        explicit BlockRoster(const roster_io::Block& b) : block_(b) {}
        std::int32_t RowCount() const override { return static_cast<std::int32_t>(block_.rows.size()); }
        std::string Cell(std::int32_t col, std::int32_t row) const override {
            const auto& fields = block_.rows[static_cast<std::size_t>(row)];
            // A line may have fewer cells than the widest one, and a missing cell reads as empty.
            // The row is not checked and must lie below RowCount().
            return static_cast<std::size_t>(col) < fields.size() ? fields[static_cast<std::size_t>(col)] : "";
        }

    private:
        const roster_io::Block& block_;
    } rows(block);  // the heading line is row 0, as in the roster grid
    testing_support::RecordingTable table;
    // The sinks drop what the run reports, so a failure shows only in the outcome left empty.
    core::RunSinks sinks{[](const std::string&) {}, [](std::int32_t) {}, [](const std::string&) {}};
    // Seed 0 is what the program uses without --seed, so the commands compared with this need no
    // seed option.
    core::RandomSource random(0);
    std::optional<core::GroupingOutcome> outcome;
    core::RunOptions options;
    // The options hold pointers to the design and the outcome, so both must live until the run
    // returns.
    options.design = &design;
    options.outcome = &outcome;
    // The total counts data rows only, while RowCount() includes the heading: 40 against 41 for
    // kRats.
    core::GroupingRun("0.05", std::to_string(block.DataRowCount()), groupCount, rows, table, sinks, random, options);
    std::vector<std::pair<std::string, std::string>> groups;
    // A failed run gives an empty list, which cannot equal the groups of a successful command.
    if (!outcome) return groups;
    const std::int32_t g = outcome->parameters.groupCount;
    // Groups are numbered from 1 and taken in ascending order, as the long form lists them;
    // another order would break the comparison.
    for (std::int32_t group = 1; group <= g; ++group) {
        for (const std::string& id : table.Ids(group)) groups.emplace_back(std::to_string(group), id);
    }
    return groups;
}

// The first two columns of the long form are the group and the ID. The order of rows is kept.
std::vector<std::pair<std::string, std::string>> GroupsOf(const Grouped& grouped) {
    std::vector<std::pair<std::string, std::string>> groups;
    for (const auto& row : grouped.rows) groups.emplace_back(row[0], row[1]);
    return groups;
}

// The counterpart of --stratify 性别 --measure 肿瘤体积(mm3)=0.05. The columns follow the roster's order
// after ID and weight, and a stratum has no tolerance, so its text is empty.
core::Design RatsDesign() {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"肿瘤体积(mm3)", core::ColumnRole::kMeasure, "0.05", core::WeightReading::kDecimal}};
    return design;
}

TEST(Design, StrataAndAMeasureDealAsTheCoreDealsThem) {
    const Grouped grouped = Group(kRats, {"-g", "4", "--stratify", "性别", "--measure", "肿瘤体积(mm3)=0.05"});
    ASSERT_EQ(grouped.result.status, 0) << grouped.result.err;
    EXPECT_EQ(grouped.heading, (std::vector<std::string>{"组别", "编号", "体重", "性别", "肿瘤体积(mm3)"}));
    EXPECT_EQ(GroupsOf(grouped), CoreGroups(kRats, RatsDesign(), "4"));
    // 雌雄各半: five females and five males in every group.
    std::map<std::pair<std::string, std::string>, int> counts;
    // Column 3 is 性别, as the heading check above establishes.
    for (const auto& row : grouped.rows) ++counts[{row[0], row[3]}];
    for (const char* group : {"1", "2", "3", "4"}) {
        // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
        // A missing pair counts as 0 and fails.
        EXPECT_EQ((counts[{group, "雌"}]), 5) << group;
        EXPECT_EQ((counts[{group, "雄"}]), 5) << group;
    }
}

TEST(Design, AMeasureChangesTheGroupsAStratumAloneGives) {
    const Grouped strata = Group(kRats, {"-g", "4", "--stratify", "性别"});
    // The tolerance is tighter than in the test above, because a deal that already met it would
    // leave the stratum's groups unchanged and prove nothing.
    const Grouped measured = Group(kRats, {"-g", "4", "--stratify", "性别", "--measure", "肿瘤体积(mm3)=0.02"});
    ASSERT_EQ(strata.result.status, 0);
    ASSERT_EQ(measured.result.status, 0) << measured.result.err;
    EXPECT_NE(GroupsOf(strata), GroupsOf(measured));
}

TEST(Design, NotesAreCarriedAndAFileWithoutHeadingNamesColumnsByNumber) {
    // No heading line: the further columns are 第3列 and 第4列.
    const Grouped grouped =
        Group("A,100,cage 1,x\nB,101,cage 2\nA,140,cage 3,z\nC,102,cage 4,w\n", {"-g", "2", "--tolerance", "0.5"});
    ASSERT_EQ(grouped.result.status, 0) << grouped.result.err;
    EXPECT_EQ(grouped.heading, (std::vector<std::string>{"组别", "编号", "体重", "第3列", "第4列"}));
    for (const auto& row : grouped.rows) {
        // The checks below index up to cell 4, so a shorter row must end the test here.
        ASSERT_EQ(row.size(), 5u);
        // A repeated ID shows the first row bearing it, its notes included.
        if (row[1] == "A") {
            EXPECT_EQ((std::vector<std::string>{row[2], row[3], row[4]}),
                      (std::vector<std::string>{"100", "cage 1", "x"}));
        }
        if (row[1] == "B") {
            EXPECT_EQ(row[4], "") << "a line without the last cell";
        }
    }
    // The numbered name also works as an option's value. Two f and two m in 2 groups give one of
    // each per group.
    const Grouped byNumber = Group("A,100,f\nB,101,m\nC,102,f\nD,103,m\n", {"-g", "2", "--stratify", "第3列"});
    EXPECT_EQ(byNumber.result.status, 0) << byNumber.result.err;
}

TEST(Design, ATypedSeedRepeatsItsGroupsAndSeed0IsTheFirstRunAfterAStart) {
    const Grouped plain = Group(kRats, {"-g", "4"});
    const Grouped zero = Group(kRats, {"-g", "4", "--seed", "0"});
    // 4294967295 is the highest seed accepted; the next number is among the refused cases below.
    const Grouped typed = Group(kRats, {"-g", "4", "--seed", "4294967295"});
    const Grouped again = Group(kRats, {"-g", "4", "--seed", "4294967295"});
    ASSERT_EQ(typed.result.status, 0) << typed.result.err;
    EXPECT_EQ(zero.result.out, plain.result.out);
    EXPECT_EQ(again.result.out, typed.result.out);
    EXPECT_NE(typed.result.out, plain.result.out);
}

// 40 rats, 20 of each sex, in 4 groups of 5 females and 5 males, balanced on
// the weight and the tumour volume from a seed the system chose: anyone
// reproduces the groups from the record.
TEST(Design, ARunFromASystemSeedIsReproducedFromItsRecord) {
    ScratchFolder folder;
    WriteWhole(folder / "rats.csv", kRats);
    // The seed is unknown to the test, so the groups can be dealt again only if the record carries
    // it. Both commands run in the same folder, where the second finds run.json by its relative
    // name.
    const auto grouped = RunProgram(GROUPING_CLI,
                                    {"group", "rats.csv", "-g", "4", "--stratify", "性别", "--measure",
                                     "肿瘤体积(mm3)=0.1", "--seed", "random", "--record", "run.json"},
                                    folder.Path());
    ASSERT_EQ(grouped.status, 0) << grouped.err;
    const auto verified = RunProgram(GROUPING_CLI, {"verify", "run.json"}, folder.Path());
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    // The record is not blinded and no key is given, so there is no second line about a key.
    EXPECT_EQ(verified.out, "记录与重算结果一致\n");
}

// A design file saved as 分组设计 saves it, with a typed seed.
std::string SavedDesign(const ScratchFolder& folder, core::Design design) {
    design.seed = {core::SeedSource::kTyped, 7};
    const std::string path = (folder / "rats.design.json").string();
    run_record::SaveDesignFile(path, design);
    return path;
}

TEST(DesignFile, GroupsAsItsOptionsWouldAndTheOptionsOverrideIt) {
    ScratchFolder folder;
    const std::string path = SavedDesign(folder, RatsDesign());
    // Group works in a folder of its own, so the design and the record are given by full paths in
    // this test's folder.
    const Grouped fromFile = Group(kRats, {"-g", "4", "--design", path, "--record", (folder / "run.json").string()});
    ASSERT_EQ(fromFile.result.status, 0) << fromFile.result.err;
    const Grouped fromOptions =
        Group(kRats, {"-g", "4", "--stratify", "性别", "--measure", "肿瘤体积(mm3)=0.05", "--seed", "7"});
    EXPECT_EQ(fromFile.result.out, fromOptions.result.out);
    // The seed and a column's role given as options replace the file's.
    const Grouped overridden = Group(kRats, {"-g", "4", "--design", path, "--seed", "0", "--measure", "性别=0.5"});
    // No --seed is needed to match, because 0 is the default. The tumour volume is written out
    // here, while the overridden run takes it from the file.
    const Grouped sameByOptions = Group(kRats, {"-g", "4", "--measure", "性别=0.5", "--measure", "肿瘤体积(mm3)=0.05"});
    // Status 1 shows that the options were accepted and the run itself stopped. Had the file's
    // stratum role for 性别 survived, its text values would have been valid.
    ASSERT_EQ(overridden.result.status, 1) << "性别 is no number: " << overridden.result.err;
    EXPECT_EQ(overridden.result.err, sameByOptions.result.err);
    // And the run's record, with its design, verifies.
    const auto verified = RunProgram(GROUPING_CLI, {"verify", (folder / "run.json").string()}, folder.Path());
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
}

TEST(DesignFile, OfAnotherProgramOrWithAColumnTheRosterLacksIsRefused) {
    ScratchFolder folder;
    core::Design design = RatsDesign();
    // Columns are matched by caption, so renaming one is enough to make the roster lack it.
    design.columns[0].caption = "sex";
    const std::string path = SavedDesign(folder, design);
    const Grouped lacking = Group(kRats, {"-g", "4", "--design", path});
    EXPECT_EQ(lacking.result.status, 2);
    // The message says that the name came from the design file, unlike the one for --stratify, and
    // lists the columns that could have been meant.
    EXPECT_EQ(lacking.result.err, "名单中没有设计文件中的“sex”列（名单在编号和体重之后的列：性别、肿瘤体积(mm3)）\n");
    WriteWhole(folder / "other.json", "{\"format\": \"x\", \"version\": 1}");
    const Grouped other = Group(kRats, {"-g", "4", "--design", (folder / "other.json").string()});
    EXPECT_EQ(other.result.status, 2);
    // Only the start, which names the file, is fixed; the reason after it is left open.
    EXPECT_EQ(other.result.err.rfind("设计文件“" + (folder / "other.json").string() + "”：", 0), 0u)
        << other.result.err;
}

struct RefusedCase {
    // GoogleTest finds this function through the argument's type and prints the case's name in
    // place of its raw bytes.
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
    // The name also becomes part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> options;
    std::string err;
};

class RefusedDesign : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDesign, IsBadUsageNamingTheColumn) {
    const Grouped grouped = Group(kRats, GetParam().options);
    EXPECT_EQ(grouped.result.status, 2);
    EXPECT_EQ(grouped.result.err, GetParam().err);
    EXPECT_EQ(grouped.result.out, "");
}

// In GivenTwice the blanks before and after the name are ignored, so both options mean the same
// column. The refused seed is one above the highest accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDesign,
    ::testing::Values(
        RefusedCase{"NoSuchColumn",
                    {"-g", "4", "--stratify", "cage"},
                    "名单中没有“cage”列（名单在编号和体重之后的列：性别、肿瘤体积(mm3)）\n"},
        RefusedCase{
            "TwoRoles", {"-g", "4", "--stratify", "性别", "--measure", "性别=0.1"}, "“性别”列不能既分层又作均衡指标\n"},
        RefusedCase{"GivenTwice", {"-g", "4", "--stratify", " 性别", "--stratify", "性别 "}, "“性别”列给了两次\n"},
        RefusedCase{"MeasureWithoutTolerance",
                    {"-g", "4", "--measure", "肿瘤体积(mm3)"},
                    "--measure 须写成 列名=误差，例如 肿瘤体积=0.1：“肿瘤体积(mm3)”\n"},
        RefusedCase{
            "SeedNotAWholeNumber",
            {"-g", "4", "--seed", "4294967296"},
            "--seed 须为 0 到 4294967295 之间的整数，或 random：“4294967296”\n运行 grouping-cli --help 查看用法。\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Design, TheRunsOwnDesignMessagesEndItWithStatus1) {
    // A stratum that cannot be shared equally, and an empty stratum cell with its row named.
    const Grouped uneven = Group(kRats, {"-g", "3", "--stratify", "性别"});
    EXPECT_EQ(uneven.result.status, 1);
    EXPECT_EQ(uneven.result.err, "总数不是组数的倍数!,不能分组\n");
    // Here the total passes, 4 for 2 groups, and the strata fail: 3 f and 1 m. The message names
    // f, which comes first in the roster.
    const Grouped odd =
        Group("编号,体重,性别\n1,100,f\n2,101,f\n3,102,f\n4,103,m\n", {"-g", "2", "--stratify", "性别"});
    EXPECT_EQ(odd.result.status, 1);
    EXPECT_EQ(odd.result.err, "分层“f”有3个，不是组数的倍数，不能分组!\n");
    // At the limit a designed run tells how close it came, quantity by quantity.
    const Grouped limit = Group(kRats, {"-g", "4", "--stratify", "性别", "--measure", "肿瘤体积(mm3)=0.0001"});
    EXPECT_EQ(limit.result.status, 1);
    // The expected text stops after 第 because the number of the closest attempt follows, which the
    // test leaves open.
    const std::string limitMessage =
        "分组超过100000次，没有满足指定误差范围内的分组！请增大误差范围或调整体重值。!\n第";
    EXPECT_EQ(limit.result.err.rfind(limitMessage, 0), 0u) << limit.result.err;
    EXPECT_NE(limit.result.err.find("次尝试最接近通过：体重最大相差"), std::string::npos) << limit.result.err;
    EXPECT_NE(limit.result.err.find("肿瘤体积(mm3)最大相差"), std::string::npos) << limit.result.err;
    const Grouped empty = Group("编号,体重,性别\n1,100,f\n2,101, \n", {"-g", "2", "--stratify", "性别"});
    EXPECT_EQ(empty.result.status, 1);
    EXPECT_EQ(empty.result.err, "第2行的“性别”为空，不能分层!\n名单第2行（roster.csv第3行）\n");
}

}  // namespace

// The record of a best-of-N search: saved and read back, refused when its
// search members do not hold together, verified fast and in full.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "record_fixture.h"
#include "run_record/record_file.h"
#include "run_record/record_search.h"
#include "run_record/record_search_tables.h"
#include "run_record/run_record.h"
#include "run_record/verification_line.h"
#include "run_record/verify_record.h"
#include "run_record/verify_search.h"
#include "tests/support/design_roster.h"
#include "tests/support/made_records.h"
#include "tests/support/plain_best_of.h"
#include "tests/support/search_records.h"

namespace {

using Json = nlohmann::ordered_json;
using record_testing::Refusal;
using testing_support::SearchInputs;
using testing_support::SearchOf;
using testing_support::SearchRecordOf;

const run_record::Sha256Function kSha256 = testing_support::Sha256ForTests;

const SearchInputs kTwelve{testing_support::SpreadWeights(12), "0.05", "3", "500", 7};

run_record::RunRecord RecordOf(const SearchInputs& inputs) {
    const std::optional<core::BestOfResult> result = SearchOf(inputs);
    if (!result) {
        ADD_FAILURE() << "the search did not end with groups";
        return {};
    }
    return SearchRecordOf(*result);
}

TEST(SearchRecord, IsSavedAndReadBackUnchanged) {
    const std::vector<SearchInputs> cases = {
        kTwelve,
        {{"100.5", "99.25", "101", "98.75", "100", "100.125", "99.5", "100.5"},
         "0.01",
         "4",
         "3000",
         11,
         core::WeightReading::kDecimal},
        {{"180", "220"}, "0.5", "2", "1", 0},  // one attempt: the first is the best
    };
    for (const SearchInputs& inputs : cases) {
        SCOPED_TRACE(inputs.attempts + " attempts");
        const std::optional<core::BestOfResult> result = SearchOf(inputs);
        ASSERT_TRUE(result);
        const run_record::RunRecord record = SearchRecordOf(*result);
        const std::string text = run_record::SaveRecord(record);
        const Json json = Json::parse(text);
        EXPECT_EQ(json["version"], 4);
        EXPECT_EQ(json["rule"], "every-pair");
        EXPECT_EQ(json["attempts"], result->summary.attempts);
        EXPECT_EQ(json["search"]["bestAttempt"], result->summary.bestIndex + 1);
        EXPECT_EQ(json["search"]["bestSeed"], result->summary.bestSeed);

        const run_record::RunRecord read = run_record::ParseRecord(text, kSha256);
        ASSERT_TRUE(read.search);
        EXPECT_EQ(read.formatVersion, 4);
        EXPECT_EQ(read.search->bestIndex, result->summary.bestIndex);
        EXPECT_EQ(read.search->bestSeed, result->summary.bestSeed);
        EXPECT_EQ(read.search->bestScore, result->summary.bestScore);
        EXPECT_EQ(read.search->withinTolerance, result->summary.withinTolerance);
        EXPECT_TRUE(read.search->histogram == result->summary.histogram);
        EXPECT_EQ(run_record::SaveRecord(read), text);
        // Written by another tool in another layout, the same record reads the same.
        EXPECT_EQ(run_record::SaveRecord(run_record::ParseRecord(json.dump(1, '\t'), kSha256)), text);

        const core::BestOfResult back = run_record::SearchResultOf(read);
        EXPECT_EQ(back.outcome.picks, result->outcome.picks);
        EXPECT_EQ(back.summary.seedAfter, result->summary.seedAfter);

        const run_record::Verification fast = run_record::VerifyRecord(read);
        EXPECT_TRUE(fast.matches) << fast.line;
        EXPECT_NE(fast.line.find("快速核对"), std::string::npos) << fast.line;
        for (const unsigned threads : {1u, 3u}) {
            const run_record::Verification full = run_record::VerifySearchRecord(read, {true, threads}, {});
            EXPECT_TRUE(full.matches) << full.line;
            EXPECT_NE(full.line.find("完整重算了全部" + inputs.attempts + "次尝试"), std::string::npos) << full.line;
        }
    }
}

TEST(SearchRecord, ScoreTextsReadBackExactly) {
    for (const core::Extended score : {0.0L, 1.0L, 0.1L, 1.0L / 3, 0x1p-60L, 0.999999999999999999L}) {
        const std::string text = run_record::ScoreText(score);
        const std::optional<core::Extended> read = run_record::ReadScoreText(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, score) << text;
    }
    for (const char* text : {"", "0.50", "+0.5", "5e-1", " 0.5", "0.5 ", "0x1p-3", "1,5", "-0"}) {
        EXPECT_FALSE(run_record::ReadScoreText(text)) << text;
    }
}

// Readers that stop at version 3 refuse a search's record by its version;
// this one names its own range the same way.
TEST(SearchRecord, VersionsBeyondFourAreRefusedAndRunsKeepTheirs) {
    Json json = Json::parse(run_record::SaveRecord(RecordOf(kTwelve)));
    json["version"] = 5;
    EXPECT_EQ(Refusal(json.dump()), "记录的格式版本为5，本程序只能读取版本1至4。");
    const core::MemoryRoster roster = testing_support::NumberedRoster(kTwelve.weights);
    const auto run =
        testing_support::RecordGroupingRunWith({"0.05", "12", "3"}, roster, core::BalanceRule::kEveryPair, 7);
    ASSERT_TRUE(run.outcome);
    const Json plain = Json::parse(run_record::SaveRecord(run_record::MakeRecord(*run.outcome, {}, kSha256)));
    EXPECT_EQ(plain["version"], 2);
    EXPECT_FALSE(plain.contains("search"));
}

TEST(SearchRecord, InconsistentSearchMembersAreRefusedWithTheReason) {
    const run_record::RunRecord record = RecordOf(kTwelve);
    ASSERT_TRUE(record.search);
    const std::uint32_t seedAtStart = record.parameters.seedAtStart;
    struct Edit {
        const char* what;
        std::function<void(Json&)> change;
        std::string refusal;  // a part of the refusal
    };
    const std::vector<Edit> edits = {
        {"best attempt 0", [](Json& j) { j["search"]["bestAttempt"] = 0; }, "“search.bestAttempt”"},
        {"best attempt beyond N", [](Json& j) { j["search"]["bestAttempt"] = 501; },
         "最佳尝试为第501次，超出尝试次数500"},
        {"first attempt elsewhere",
         [seedAtStart](Json& j) {
             j["search"]["bestAttempt"] = 1;
             j["search"]["bestSeed"] = seedAtStart + 1;
         },
         "最佳尝试是第1次，应从起始随机种子"},
        {"score in another spelling", [](Json& j) { j["search"]["bestScore"] = "+0.5"; }, "最佳分数“+0.5”无法读成数值"},
        {"score above 1", [](Json& j) { j["search"]["bestScore"] = "1.5"; }, "不在0到1之间"},
        {"score a number", [](Json& j) { j["search"]["bestScore"] = 0.5; }, "search.bestScore"},
        {"within against failures",
         [](Json& j) { j["search"]["withinTolerance"] = j["search"]["withinTolerance"].get<int>() - 1; },
         "与尝试次数500、失败次数"},
        {"failures all", [](Json& j) { j["failures"] = 500; }, "失败次数不少于尝试次数"},
        {"attempts beyond the search's limit", [](Json& j) { j["attempts"] = 100000001; }, "搜索最多有100000000次尝试"},
        {"rule", [](Json& j) { j["rule"] = "neighbouring-groups"; }, "检验方式不是“every-pair”"},
        {"histogram layout", [](Json& j) { j["search"]["scoreHistogram"]["binsPerOctave"] = 16; }, "分档与本程序不同"},
        {"histogram total",
         [](Json& j) {
             j["search"]["scoreHistogram"]["bins"].back()[1] =
                 j["search"]["scoreHistogram"]["bins"].back()[1].get<int>() + 1;
         },
         "分数分布共有501次尝试，与尝试次数500不符"},
        {"histogram order",
         [](Json& j) {
             auto& bins = j["search"]["scoreHistogram"]["bins"];
             std::swap(bins[0], bins[1]);
         },
         "未按从小到大排列"},
        {"a score below the best", [](Json& j) { j["search"]["bestScore"] = "0.75"; }, "有低于最佳分数的尝试"},
        {"unknown search member", [](Json& j) { j["search"]["threads"] = 4; }, "search."},
        {"search missing", [](Json& j) { j.erase("search"); }, "“search”"},
        {"search in a version-2 record", [](Json& j) { j["version"] = 2; }, "尝试次数与失败次数不符"},
    };
    for (const Edit& edit : edits) {
        Json json = Json::parse(run_record::SaveRecord(record));
        edit.change(json);
        const std::string refusal = Refusal(json.dump(1, '\t'));
        EXPECT_NE(refusal.find(edit.refusal), std::string::npos) << edit.what << ": " << refusal;
    }
}

// An edit of the groups with every digest and figure made again reads as a
// consistent record; dealing the chosen attempt again shows it.
TEST(SearchVerification, AnEditedAllocationIsCaughtByTheFastCheck) {
    std::optional<core::BestOfResult> result = SearchOf(kTwelve);
    ASSERT_TRUE(result);
    std::swap(result->outcome.picks[0], result->outcome.picks[1]);  // the first members of groups 1 and 2
    const run_record::RunRecord read =
        run_record::ParseRecord(run_record::SaveRecord(SearchRecordOf(*result)), kSha256);
    const run_record::Verification fast = run_record::VerifyRecord(read);
    EXPECT_FALSE(fast.matches);
    EXPECT_NE(fast.line.find("第1组第1个成员记录为"), std::string::npos) << fast.line;

    // The score alone changed (groups as dealt): the fast check names it.
    std::optional<core::BestOfResult> rescored = SearchOf(kTwelve);
    ASSERT_TRUE(rescored);
    rescored->summary.bestScore = std::nextafter(rescored->summary.bestScore, core::Extended{2});
    const run_record::Verification score = run_record::VerifyRecord(SearchRecordOf(*rescored));
    EXPECT_FALSE(score.matches);
    EXPECT_NE(score.line.find("分组相同，但"), std::string::npos) << score.line;
}

// Another attempt within the tolerance, dealt genuinely, passed off as the
// best with a histogram and counts that hold together: the fast check agrees,
// the whole search finds the better attempt.
TEST(SearchVerification, AForgedBestAttemptIsCaughtByTheFullCheckOnly) {
    const std::optional<core::BestOfResult> genuine = SearchOf(kTwelve);
    ASSERT_TRUE(genuine);
    std::vector<testing_support::PlainRow> rows;
    for (std::size_t i = 0; i < kTwelve.weights.size(); ++i)
        rows.push_back({std::to_string(i + 1), kTwelve.weights[i]});
    const testing_support::PlainSearchResult plain = testing_support::PlainSearch(rows, 3, 0.05, 7, 500);
    ASSERT_EQ(plain.bestIndex, genuine->summary.bestIndex);
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "a later, worse attempt" : "an attempt other than the earliest best");
        std::optional<std::uint32_t> other;
        for (std::uint32_t n = 0; n < 500 && !other; ++n) {
            if (n == plain.bestIndex || (later && n < plain.bestIndex)) continue;
            const auto attempt = testing_support::PlainDeal(rows, 3, plain.seeds[n]);
            if (testing_support::PlainScore(attempt.sums, 0.05) <= 1) other = n;
        }
        ASSERT_TRUE(other);
        core::BestOfResult forged = *genuine;
        const auto attempt = testing_support::PlainDeal(rows, 3, plain.seeds[*other]);
        forged.summary.bestIndex = *other;
        forged.summary.bestSeed = plain.seeds[*other];
        forged.summary.bestScore = testing_support::PlainScore(attempt.sums, 0.05);
        forged.outcome.picks = attempt.picks;
        // Scores below the forged one's bin moved into it: N scores, none below the claimed best.
        const int claimed = core::ScoreHistogram::BinOf(forged.summary.bestScore);
        core::ScoreHistogram histogram;
        for (int bin = 0; bin < core::ScoreHistogram::kBinCount; ++bin) {
            if (const std::uint64_t count = genuine->summary.histogram.CountInBin(bin)) {
                histogram.AddToBin(std::max(bin, claimed), count);
            }
        }
        forged.summary.histogram = histogram;
        const run_record::RunRecord read =
            run_record::ParseRecord(run_record::SaveRecord(SearchRecordOf(forged)), kSha256);
        const run_record::Verification fast = run_record::VerifyRecord(read);
        EXPECT_TRUE(fast.matches) << fast.line;
        const run_record::Verification full = run_record::VerifySearchRecord(read, {true, 2}, {});
        EXPECT_FALSE(full.matches);
        const std::string best = "第" + std::to_string(plain.bestIndex + 1) + "次尝试";
        EXPECT_NE(full.line.find(best), std::string::npos) << full.line;
    }
}

TEST(SearchVerification, TheFullCheckReportsItsAttemptsAndCanBeCancelled) {
    const run_record::RunRecord record = RecordOf(kTwelve);
    std::atomic<std::int32_t> made{0}, recorded{0};
    std::atomic<bool> cancel{false};
    const run_record::Verification done =
        run_record::VerifySearchRecord(record, {true, 2}, {&made, &recorded, &cancel});
    EXPECT_TRUE(done.matches) << done.line;
    EXPECT_EQ(recorded.load(), 500);
    EXPECT_EQ(made.load(), 500);

    cancel = true;
    for (const bool whole : {true, false}) {
        const run_record::Verification stopped =
            run_record::VerifySearchRecord(record, {whole, 2}, {&made, &recorded, &cancel});
        EXPECT_TRUE(stopped.cancelled);
        EXPECT_FALSE(stopped.matches);
        EXPECT_EQ(stopped.line, run_record::kVerificationCancelled);
    }
}

TEST(SearchVerification, ARecordFileIsCheckedAsAsked) {
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("search_record_" + std::to_string(::getpid()) + ".json");
    run_record::SaveRecordFile(path, RecordOf(kTwelve));
    const run_record::VerificationReport fast = run_record::VerifyRecordFileReport(path, "r.json", {}, kSha256);
    EXPECT_EQ(fast.verdict, run_record::VerificationVerdict::kAgrees) << fast.line;
    EXPECT_NE(fast.line.find("快速核对"), std::string::npos);
    const run_record::VerificationReport full =
        run_record::VerifyRecordFileReport(path, "r.json", {}, kSha256, {true, 2});
    EXPECT_EQ(full.verdict, run_record::VerificationVerdict::kAgrees) << full.line;
    EXPECT_NE(full.line.find("完整重算"), std::string::npos);
    std::filesystem::remove(path);
}

TEST(SearchVerification, TheFilesReportSaysWhetherItWasASearchsRecord) {
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("which_record_" + std::to_string(::getpid()) + ".json");
    const struct {
        const char* what;
        std::function<void()> write;
        run_record::VerificationVerdict verdict;
        bool searchRecord;
    } cases[] = {
        {"a search's record", [&] { run_record::SaveRecordFile(path, RecordOf(kTwelve)); },
         run_record::VerificationVerdict::kAgrees, true},
        {"a single run's record", [&] { run_record::SaveRecordFile(path, testing_support::MadeRecord({}, kSha256)); },
         run_record::VerificationVerdict::kAgrees, false},
        {"no record", [&] { std::ofstream(path) << "{}"; }, run_record::VerificationVerdict::kRefused, false},
    };
    for (const auto& c : cases) {
        c.write();
        for (const bool whole : {false, true}) {
            const run_record::VerificationReport report =
                run_record::VerifyRecordFileReport(path, "r.json", {}, kSha256, {whole, 2});
            EXPECT_EQ(report.verdict, c.verdict) << c.what << ": " << report.line;
            EXPECT_EQ(report.searchRecord, c.searchRecord) << c.what;
        }
    }
    std::filesystem::remove(path);
}

// Twelve rats in two strata with a measure, every stratum balanced too, from a typed seed.
std::optional<core::BestOfResult> DesignedSearch(const core::Roster& roster, const core::Design& design) {
    testing_support::RecordingTable table;
    const core::RunSinks sinks{[](const std::string& text) { ADD_FAILURE() << "message: " << text; },
                               [](std::int32_t) {}, [](const std::string&) {}};
    core::RandomSource random(0);
    std::optional<core::BestOfResult> result;
    core::BestOfOptions options;
    options.attemptsText = "400";
    options.design = &design;
    options.control.threads = 2;
    options.result = &result;
    core::BestOfSearch("0.1", "12", "2", roster, table, sinks, random, options);
    return result;
}

TEST(SearchRecord, ADesignedSearchIsRecordedWithItsDesignAndVerifies) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 12; ++i) {
        rows.push_back({"R" + std::to_string(i + 1), std::to_string(180 + (i * 7) % 23), i % 3 == 0 ? "雄" : "雌",
                        std::to_string(100 + (i * 13) % 31) + ".5", "笼" + std::to_string(i / 4)});
    }
    const testing_support::TableRoster roster({"编号", "体重", "性别", "体积", "笼位"}, rows);
    core::Design design;
    design.columns = {testing_support::StratumColumn("性别"), testing_support::MeasureColumn("体积", "0.2"),
                      testing_support::NoteColumn("笼位")};
    design.balanceWithinStrata = true;
    design.seed = {core::SeedSource::kTyped, 5};
    const std::optional<core::BestOfResult> result = DesignedSearch(roster, design);
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->outcome.design);
    const std::string text = run_record::SaveRecord(SearchRecordOf(*result));
    const Json json = Json::parse(text);
    EXPECT_EQ(json["version"], 4);
    EXPECT_EQ(json["seedAtStart"], 5);
    EXPECT_TRUE(json.contains("design") && json.contains("designFigures") && json.contains("search"));
    EXPECT_EQ(json["roster"][0]["cells"].size(), 3u);
    const run_record::RunRecord read = run_record::ParseRecord(text, kSha256);
    ASSERT_TRUE(read.design && read.search);
    EXPECT_EQ(run_record::SaveRecord(read), text);
    const run_record::Verification fast = run_record::VerifyRecord(read);
    EXPECT_TRUE(fast.matches) << fast.line;
    const run_record::Verification full = run_record::VerifySearchRecord(read, {true, 3}, {});
    EXPECT_TRUE(full.matches) << full.line;

    // Its groups with two members of one stratum swapped between groups: the
    // strata still split, the fast check deals the chosen attempt again.
    core::BestOfResult swapped = *result;
    const auto& stratumOf = result->outcome.design->stratumOfRow;
    const auto& picks = swapped.outcome.picks;
    std::optional<std::size_t> other;
    for (std::size_t n = 1; n < picks.size() && !other; n += 2) {  // group 2's placements
        if (stratumOf[picks[n] - 1] == stratumOf[picks[0] - 1] && picks[n] != picks[0]) other = n;
    }
    ASSERT_TRUE(other);
    std::swap(swapped.outcome.picks[0], swapped.outcome.picks[*other]);
    const run_record::RunRecord forged =
        run_record::ParseRecord(run_record::SaveRecord(SearchRecordOf(swapped)), kSha256);
    const run_record::Verification caught = run_record::VerifyRecord(forged);
    EXPECT_FALSE(caught.matches);
    EXPECT_NE(caught.line.find("第1组第1个成员记录为"), std::string::npos) << caught.line;

    // The design's parts without its design: refused, naming the first member left unknown.
    Json plain = json;
    plain.erase("design");
    EXPECT_NE(Refusal(plain.dump()).find("“roster[0].cells”"), std::string::npos) << Refusal(plain.dump());
}

TEST(SearchRecord, TablesShowWhereTheChosenAttemptStands) {
    const run_record::RunRecord record = RecordOf(kTwelve);
    const auto header = run_record::SearchHeader(record);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[1].value.text, std::to_string(record.search->bestIndex + 1));
    EXPECT_EQ(header[3].value.text, run_record::ScoreText(record.search->bestScore));
    const auto tables = run_record::SearchTables(record);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].rows.size(), 4u);
    EXPECT_EQ(tables[0].rows[0][1].text, "1");    // the best is first
    EXPECT_EQ(tables[0].rows[2][1].text, "5");    // the 1 % quantile of 500: rank 5
    EXPECT_EQ(tables[0].rows[3][1].text, "250");  // the median: rank 250
    EXPECT_TRUE(run_record::SearchHeader(run_record::RunRecord{}).empty());
    EXPECT_TRUE(run_record::SearchTables(run_record::RunRecord{}).empty());
}

}  // namespace

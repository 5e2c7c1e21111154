// The methods paragraph written from records of known runs, in Chinese and in English.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/best_of_search.h"
#include "run_record/methods_text.h"
#include "run_record/planned_record.h"
#include "run_record/record_search.h"
#include "tests/run_record/record_fixture.h"
#include "tests/support/designed_records.h"

namespace {

using record_testing::kContext;
using record_testing::kSha256;
using run_record::MethodsLanguage;

// The 200.5 matters: the balance rule uses whole-number parts, so it counts as 200 there, while
// means and deviations use 200.5.
const core::MemoryRoster kTwelve = testing_support::NumberedRoster(
    {"180", "220", "200", "200", "210", "190", "205", "195", "185", "215", "200.5", "200"});

// Runs tolerance 0.05 with 12 subjects in 4 groups, so three in each, and records the outcome
// under the given plan. An empty plan gives a plain record. The outcome is dereferenced without a
// check, so the run has to succeed.
run_record::RunRecord TwelveWith(const core::TreatmentPlan& plan) {
    const auto result =
        testing_support::RecordGroupingRunWith({"0.05", "12", "4"}, kTwelve, core::BalanceRule::kNeighbouringGroups);
    return run_record::MakePlannedRecord(*result.outcome, plan, kContext, kSha256, std::string(32, 'a')).record;
}

core::TreatmentPlan Named(core::BlindCoding coding) {
    core::TreatmentPlan plan;
    // One name for each of the four groups. The order matters, since the paragraph lists the
    // treatments in this order.
    plan.treatments = {"溶媒对照", "低剂量", "中剂量", "高剂量"};
    plan.coding = coding;
    return plan;
}

// Gives a record with a stratum, an extra measure and a typed seed; the paragraph must quote 12345
// and say that it was typed.
run_record::RunRecord RatsFromATypedSeed() {
    return testing_support::DesignedRecord(testing_support::Rats(),
                                           testing_support::RatDesign({core::SeedSource::kTyped, 12345}), kSha256);
}

// Records a search that makes a set number of allocations and keeps the best one, unlike
// TwelveWith, whose run stops at the first allocation that passes.
run_record::RunRecord SearchOfTwelve() {
    testing_support::RecordingTable table;
    // Text sent to the first sink fails the test at once; the other two sinks are ignored.
    const core::RunSinks sinks{[](const std::string& text) { ADD_FAILURE() << text; }, [](std::int32_t) {},
                               [](const std::string&) {}};
    core::RandomSource random(0);
    std::optional<core::BestOfResult> result;
    core::BestOfOptions options;
    // The expected sentences name 400 allocations, so this count and the cases below must change
    // together.
    options.attemptsText = "400";
    options.control.threads = 2;
    // The search hands its result back through this pointer, so the optional has to outlive the
    // call.
    options.result = &result;
    core::BestOfSearch("0.05", "12", "4", kTwelve, table, sinks, random, options);
    // ASSERT macros cannot be used in a function that returns a value. Throwing stops the test
    // here, before an empty optional is dereferenced below.
    if (!result) throw std::logic_error("the search found no groups");
    return run_record::MakeSearchRecord(*result, kContext, kSha256);
}

TEST(MethodsParagraph, SaysHowTheGroupsWereMadeInBothLanguages) {
    // The records are named variables because each Case holds a reference to one; a temporary
    // would be gone before the loop reads it.
    const run_record::RunRecord plain = TwelveWith({});
    const run_record::RunRecord blinded = TwelveWith(Named(core::BlindCoding::kLetters));
    const run_record::RunRecord named = TwelveWith(Named(core::BlindCoding::kNone));
    const run_record::RunRecord rats = RatsFromATypedSeed();
    const run_record::RunRecord search = SearchOfTwelve();
    // The paragraph shows only the first 16 characters of the hash followed by "…", so the
    // expected text is cut the same way.
    const std::string digest = plain.contentSha256.substr(0, 16);
    // A case lists phrases the paragraph must contain and phrases it must not. The second list
    // catches wording that belongs to another kind of run.
    struct Case {
        const char* what;
        const run_record::RunRecord& record;
        MethodsLanguage language;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    // The forbidden phrases carry much of the meaning. A blinded paragraph must not give group
    // numbers or treatment names, as either would undo the coding. Named treatments replace "group
    // 1" and bring no talk of codes. A search must not claim that it stopped on passing. bestIndex
    // counts from 0 and the text from 1, so index 0 is printed as attempt 1.
    const Case cases[] = {
        {"a plain run",
         plain,
         MethodsLanguage::kChinese,
         {"将12个受试对象随机分为4组（每组3个）。分组用随机分组（Subject "
          "Grouping）1.0版完成：每次从名单中随机抽取受试对象，"
          "依次轮流分入各组（每组一个），直至相邻两组的体重（按整数部分计）之和的相对差值（|1 − S₁/S₂|）都不超过0.05，"
          "否则重新分配。",
          "随机种子为0（程序启动后随机序列的第3次分组），运行记录（SHA-256 " + digest + "…）可据此重算核对。",
          "各组体重（均值 ± 标准差）：1组 "},
         {"盲法", "编码", "分层"}},
        {"a plain run",
         plain,
         MethodsLanguage::kEnglish,
         {"12 subjects were allocated at random to 4 groups (3 each) with Subject Grouping (随机分组) version 1.0. In "
          "each attempt the subjects were drawn at random from the roster and dealt one per group in turn; the "
          "allocation was re-dealt until the sums of body weights (whole-number parts) of every pair of neighbouring "
          "groups differed by no more than 0.05 relative to each other (|1 − S1/S2|). The allocation passed at "
          "attempt ",
          "The random seed was 0 (the program's sequence, run 3 since its start); the run record (SHA-256 " + digest +
              "…) lets the allocation be recomputed.",
          "Body weight per group (mean ± SD): group 1 "},
         {"code", "stratif"}},
        {"blinded",
         blinded,
         MethodsLanguage::kChinese,
         {"A组 ", "；B组 ", "；C组 ", "；D组 ", "分组后各组以字母编码（A–D）随机标记", "钥匙"},
         {"1组", "溶媒对照", "高剂量"}},
        {"blinded",
         blinded,
         MethodsLanguage::kEnglish,
         {"group A ", "; group B ", "labelled with letter codes (A–D)", "knew only the codes until unblinding"},
         {"group 1", "溶媒对照"}},
        {"named treatments",
         named,
         MethodsLanguage::kChinese,
         {"（每组3个）：溶媒对照、低剂量、中剂量、高剂量。", "：溶媒对照 "},
         {"1组", "编码"}},
        {"named treatments",
         named,
         MethodsLanguage::kEnglish,
         {"(3 each: 溶媒对照, 低剂量, 中剂量 and 高剂量)", ": 溶媒对照 "},
         {"group 1", "code"}},
        {"strata, a measure, a typed seed",
         rats,
         MethodsLanguage::kChinese,
         {"将40个受试对象随机分为4组（每组10个）", "按“性别”分层（每组中各层的个数相同）",
          "；“肿瘤体积”之和也须达到同样的均衡（误差0.1）", "随机种子为12345（输入的种子）",
          "各组“肿瘤体积”（均值 ± 标准差）：1组 "},
         {"操作系统"}},
        {"strata, a measure, a typed seed",
         rats,
         MethodsLanguage::kEnglish,
         {"stratified by \"性别\" (every group received as many of each stratum)",
          "the sums of \"肿瘤体积\" had to balance likewise (tolerance 0.1)", "The random seed was 12345 (typed)",
          "\"肿瘤体积\" per group (mean ± SD): group 1 "},
         {"operating system"}},
        {"the best of 400",
         search,
         MethodsLanguage::kChinese,
         {"；共进行400次随机分配，取其中所有组两两之间体重（按整数部分计）之和的最大相对差值最小的一次（第" +
          std::to_string(search.search->bestIndex + 1) + "次）。"},
         {"直至", "达到要求"}},
        {"the best of 400",
         search,
         MethodsLanguage::kEnglish,
         {"; of 400 such allocations the one with the smallest largest relative difference between any two groups' "
          "sums of body weights (whole-number parts) was kept (attempt " +
          std::to_string(search.search->bestIndex + 1) + ")."},
         {"re-dealt", "passed at attempt"}},
    };
    for (const Case& c : cases) {
        const std::string paragraph = run_record::MethodsParagraph(c.record, c.language);
        // Each phrase is looked for anywhere in the paragraph, so the order of phrases is not
        // tested. On failure the whole paragraph is printed, which also shows which language was
        // used.
        for (const std::string& text : c.says)
            EXPECT_NE(paragraph.find(text), std::string::npos) << c.what << ": " << text << "\n" << paragraph;
        for (const std::string& text : c.never)
            EXPECT_EQ(paragraph.find(text), std::string::npos) << c.what << ": " << text << "\n" << paragraph;
        // The result must be one paragraph with no line break, whatever the record or language.
        EXPECT_EQ(paragraph.find('\n'), std::string::npos) << c.what;
    }
}

// The balance achieved, figure for figure: means and sample SDs of the weights as typed.
TEST(MethodsParagraph, GivesEachGroupsMeanAndStandardDeviation) {
    const run_record::RunRecord plain = TwelveWith({});
    const std::string paragraph = run_record::MethodsParagraph(plain, MethodsLanguage::kEnglish);
    // Works the figures out again from the typed values in the record, so the test holds for
    // whichever allocation the run produced.
    for (const balance::GroupFigures& group : plain.figures.groups) {
        double sum = 0;
        for (double value : group.typedValues) sum += value;
        const double mean = sum / static_cast<double>(group.typedValues.size());
        double squares = 0;
        for (double value : group.typedValues) squares += (value - mean) * (value - mean);
        // Divides by n − 1, the sample deviation. For 180, 200 and 220 the mean is 200 and the
        // squares add up to 800; 800 / 2 is 400, so the deviation is 20 and the text reads "200.00
        // ± 20.00 (n = 3)". A group of one would divide by zero, but every group here has three.
        const double sd = std::sqrt(squares / static_cast<double>(group.typedValues.size() - 1));
        char expected[96];
        // The n = 3 is fixed in the format, so it holds only while kTwelve is split into four
        // groups. The text is about 31 bytes long, well within the buffer, counting two bytes for
        // ± in UTF-8.
        std::snprintf(expected, sizeof expected, "group %d %.2f ± %.2f (n = 3)", group.group, mean, sd);
        EXPECT_NE(paragraph.find(expected), std::string::npos) << expected << "\n" << paragraph;
    }
}

}  // namespace

#include "run_record/record_search.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "run_record/record_checks.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"
#include "run_record/record_reading.h"
#include "run_record/run_record.h"

namespace run_record {

RunRecord MakeSearchRecord(const core::BestOfResult& result, const RecordContext& context,
                           const Sha256Function& sha256) {
    const core::SearchSummary& summary = result.summary;
    if (summary.attempts < core::kMinSearchAttempts || summary.attempts > core::kMaxSearchAttempts ||
        summary.bestIndex >= summary.attempts || !(summary.bestScore >= 0 && summary.bestScore <= 1) ||
        summary.histogram.Total() != summary.attempts ||
        result.outcome.parameters.attempts != static_cast<std::int32_t>(summary.attempts)) {
        throw std::invalid_argument("search result: its summary does not describe a search that ended with groups");
    }
    RunRecord record = MakeRecord(result.outcome, context, sha256);
    record.formatVersion = kSearchRecordFormatVersion;
    record.search = RecordedSearch{summary.bestIndex, summary.bestSeed, summary.bestScore, summary.withinTolerance,
                                   summary.histogram};
    record.contentSha256 = ContentSha256(record, sha256);
    return record;
}

core::BestOfResult SearchResultOf(const RunRecord& record) {
    if (!record.search) throw std::invalid_argument("record: not the record of a search");
    core::BestOfResult result;
    result.outcome = OutcomeOf(record);
    const RecordedSearch& search = *record.search;
    core::SearchSummary& summary = result.summary;
    summary.attempts = static_cast<std::uint32_t>(record.parameters.attempts);
    summary.bestIndex = search.bestIndex;
    summary.bestSeed = search.bestSeed;
    summary.bestScore = search.bestScore;
    summary.withinTolerance = search.withinTolerance;
    summary.seedAfter = record.parameters.seedAtEnd;
    summary.histogram = search.histogram;
    return result;
}

std::string ScoreText(core::Extended score) {
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, score);
    return written.ec == std::errc{} ? std::string(text, written.ptr) : std::string();
}

std::optional<core::Extended> ReadScoreText(std::string_view text) {
    core::Extended score = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), score);
    if (read.ec != std::errc{} || read.ptr != text.data() + text.size() || std::signbit(score)) return std::nullopt;
    // One text for one score: "0.50", "5e-1" or "+0.5" would hide edits from a reader comparing texts.
    if (ScoreText(score) != text) return std::nullopt;
    return score;
}

namespace detail {

namespace {

using strict_json::Value;
using strict_json::Where;

std::string Count(std::uint64_t n) { return std::to_string(n); }

// The histogram's layout, written with it so that a record of another layout is refused, not misread.
void WriteHistogram(std::string& out, const core::ScoreHistogram& histogram) {
    using H = core::ScoreHistogram;
    out.append("{\"lowestOctave\": ").append(std::to_string(H::kLowestOctave));
    out.append(", \"highestOctave\": ").append(std::to_string(H::kHighestOctave));
    out.append(", \"binsPerOctave\": ").append(std::to_string(H::kBinsPerOctave)).append(", \"bins\": [");
    bool first = true;
    for (int bin = 0; bin < H::kBinCount; ++bin) {
        const std::uint64_t count = histogram.CountInBin(bin);
        if (count == 0) continue;
        out.append(first ? "\n\t\t\t[" : ",\n\t\t\t[").append(std::to_string(bin)).append(", ");
        out.append(Count(count)).append("]");
        first = false;
    }
    out.append(first ? "]}" : "\n\t\t]}");
}

core::ScoreHistogram ReadHistogram(const strict_json::Reader& in, const Value& search, std::uint32_t attempts) {
    using H = core::ScoreHistogram;
    const Value& histogram = in.Object(search, "scoreHistogram", "search.");
    const Where where("search.scoreHistogram.");
    const std::int64_t lowest = in.IntegerMember(histogram, "lowestOctave", where, -1024, 1024);
    const std::int64_t highest = in.IntegerMember(histogram, "highestOctave", where, -1024, 1024);
    const std::int64_t perOctave = in.IntegerMember(histogram, "binsPerOctave", where, 1, 1 << 20);
    if (lowest != H::kLowestOctave || highest != H::kHighestOctave || perOctave != H::kBinsPerOctave) {
        // "the record's score histogram has bins other than this program's"
        in.Refuse("记录中分数分布的分档与本程序不同（应为2^" + std::to_string(H::kLowestOctave) + "至2^" +
                  std::to_string(H::kHighestOctave) + "，每倍" + std::to_string(H::kBinsPerOctave) + "档）。");
    }
    const Value& bins = in.Array(histogram, "bins", where);
    in.NoOtherMembers(histogram, {"lowestOctave", "highestOctave", "binsPerOctave", "bins"}, where);
    H read;
    std::int64_t previous = -1;
    for (rapidjson::SizeType i = 0; i < bins.Size(); ++i) {
        const Where at(&where, "bins", i);
        const Value& pair = bins[i];
        if (!pair.IsArray() || pair.Size() != 2) in.WrongType(at.Element());
        const std::int64_t bin = in.Integer(pair[0], at.Element(), 0, H::kBinCount - 1);
        const std::int64_t count = in.Integer(pair[1], at.Element(), 1, attempts);
        if (bin <= previous) {
            // "the bins of the score histogram are not in ascending order, or one is listed twice"
            in.Refuse("记录中分数分布的第" + std::to_string(i + 1) + "项的分档未按从小到大排列，或重复出现。");
        }
        previous = bin;
        // At most kBinCount bins of at most N each: the total cannot overflow.
        read.AddToBin(static_cast<int>(bin), static_cast<std::uint64_t>(count));
    }
    if (read.Total() != attempts) {
        // "the score histogram holds T attempts, not the record's N"
        in.Refuse("记录中分数分布共有" + Count(read.Total()) + "次尝试，与尝试次数" + Count(attempts) + "不符。");
    }
    return read;
}

// The attempts within the tolerance that the histogram allows: those in bins
// wholly below 1 surely are; those in the bin starting at 1 may be.
void CheckWithinAgainstHistogram(const strict_json::Reader& in, const RecordedSearch& search) {
    using H = core::ScoreHistogram;
    std::uint64_t surely = 0, maybe = 0;
    for (int bin = 0; bin < H::kBinCount; ++bin) {
        if (H::BinUpper(bin) <= 1) {
            surely += search.histogram.CountInBin(bin);
        } else if (H::BinLower(bin) <= 1) {
            maybe += search.histogram.CountInBin(bin);
        }
    }
    if (search.withinTolerance < surely || search.withinTolerance > surely + maybe) {
        // "the attempts within the tolerance do not match the score histogram"
        in.Refuse("记录中误差范围内的尝试次数" + Count(search.withinTolerance) + "与分数分布不符。");
    }
}

}  // namespace

bool WritesDesign(const RunRecord& record) {
    return record.formatVersion == kDesignedRecordFormatVersion ||
           (record.formatVersion == kSearchRecordFormatVersion && record.design.has_value());
}

bool ReadsDesign(std::int32_t formatVersion, const Value& root) {
    return formatVersion == kDesignedRecordFormatVersion ||
           (formatVersion == kSearchRecordFormatVersion && root.IsObject() && root.HasMember("design"));
}

void WriteRecordSearch(std::string& out, const RecordedSearch& search) {
    out.append("\"search\": {\"bestAttempt\": ").append(Count(std::uint64_t{search.bestIndex} + 1));
    out.append(", \"bestSeed\": ").append(Count(search.bestSeed));
    out.append(", \"bestScore\": \"").append(ScoreText(search.bestScore)).append("\"");
    out.append(", \"withinTolerance\": ").append(Count(search.withinTolerance));
    out.append(",\n\t\t\"scoreHistogram\": ");
    WriteHistogram(out, search.histogram);
    out.append("},\n\t");
}

void ReadSearchCounts(const strict_json::Reader& in, const Value& root, core::RunParameters& parameters) {
    const std::int64_t attempts = in.IntegerMember(root, "attempts", "", 1, kInt32Max);
    if (attempts > core::kMaxSearchAttempts) {
        // "the record's attempts are N; a search makes at most 100000000"
        in.Refuse("记录中的尝试次数为" + std::to_string(attempts) + "，搜索最多有" +
                  std::to_string(core::kMaxSearchAttempts) + "次尝试。");
    }
    RefuseCountsBeyondRun(parameters.groupCount, 1);
    parameters.attempts = static_cast<std::int32_t>(attempts);
    const std::int64_t failures = in.IntegerMember(root, "failures", "", 0, kInt32Max);
    if (failures >= attempts) {
        // "the failures are not fewer than the attempts: a search that ended with groups has one within"
        in.Refuse("记录中的失败次数不少于尝试次数，但搜索的最佳尝试在误差范围内。");
    }
    parameters.failures = static_cast<std::int32_t>(failures);
}

void ReadRecordSearch(const strict_json::Reader& in, const Value& root, RunRecord& record) {
    const core::RunParameters& p = record.parameters;
    const Value& value = in.Object(root, "search", "");
    if (p.rule != core::BalanceRule::kEveryPair) {
        // "the record is of a search, which compares every pair, but its rule is another"
        in.Refuse("记录为最佳尝试搜索，但检验方式不是“every-pair”（搜索比较所有组两两之间）。");
    }
    const Where where("search.");
    const auto attempts = static_cast<std::uint32_t>(p.attempts);
    RecordedSearch search;
    const std::int64_t best = in.IntegerMember(value, "bestAttempt", where, 1, kInt32Max);
    if (best > attempts) {
        // "the best attempt is number k, beyond the N attempts"
        in.Refuse("记录中的最佳尝试为第" + std::to_string(best) + "次，超出尝试次数" + Count(attempts) + "。");
    }
    search.bestIndex = static_cast<std::uint32_t>(best - 1);
    search.bestSeed = static_cast<std::uint32_t>(in.IntegerMember(value, "bestSeed", where, 0, 0xFFFFFFFF));
    if (search.bestIndex == 0 && search.bestSeed != p.seedAtStart) {
        // "the first attempt starts at the starting seed S, but the record gives B"
        in.Refuse("记录中的最佳尝试是第1次，应从起始随机种子" + Count(p.seedAtStart) + "开始，记录为" +
                  Count(search.bestSeed) + "。");
    }
    const std::string scoreText = in.String(in.Member(value, "bestScore", where), "search.bestScore");
    const std::optional<core::Extended> score = ReadScoreText(scoreText);
    if (!score) in.Refuse("记录中的最佳分数" + strict_json::Quoted(scoreText) + "无法读成数值。");  // not a score
    if (!(*score >= 0 && *score <= 1)) {
        // "the best score is above 1: the chosen attempt is not within the tolerance"
        in.Refuse("记录中的最佳分数" + scoreText + "不在0到1之间：最佳尝试不在误差范围内。");
    }
    search.bestScore = *score;
    search.withinTolerance = static_cast<std::uint64_t>(in.IntegerMember(value, "withinTolerance", where, 0, attempts));
    if (search.withinTolerance != static_cast<std::uint64_t>(p.attempts - p.failures)) {
        // "the attempts within the tolerance do not match the attempts and failures"
        in.Refuse("记录中误差范围内的尝试次数" + Count(search.withinTolerance) + "与尝试次数" + Count(attempts) +
                  "、失败次数" + std::to_string(p.failures) + "不符。");
    }
    search.histogram = ReadHistogram(in, value, attempts);
    in.NoOtherMembers(value, {"bestAttempt", "bestSeed", "bestScore", "withinTolerance", "scoreHistogram"}, where);
    int lowest = 0;
    while (search.histogram.CountInBin(lowest) == 0) ++lowest;  // the total is N > 0
    if (lowest != core::ScoreHistogram::BinOf(search.bestScore)) {
        // "the histogram holds scores below the best one's bin" / "the best score is not in the histogram"
        in.Refuse(lowest < core::ScoreHistogram::BinOf(search.bestScore) ? "记录中的分数分布有低于最佳分数的尝试。"
                                                                         : "记录中的最佳分数不在分数分布中。");
    }
    CheckWithinAgainstHistogram(in, search);
    record.search = std::move(search);
}

void NoOtherSearchRecordMembers(const strict_json::Reader& in, const Value& root) {
    if (root.HasMember("design")) {
        in.NoOtherMembers(root,
                          {"format",    "version",   "dateTime",      "programVersion", "runNumber", "seedAtStart",
                           "seedAtEnd", "tolerance", "total",         "groupCount",     "rule",      "weightReading",
                           "attempts",  "failures",  "search",        "rosterSha256",   "roster",    "groups",
                           "figures",   "design",    "designFigures", "contentSha256"},
                          "allocation", "");
        return;
    }
    in.NoOtherMembers(root, {"format",       "version",       "dateTime",  "programVersion", "runNumber",
                             "seedAtStart",  "seedAtEnd",     "tolerance", "total",          "groupCount",
                             "rule",         "weightReading", "attempts",  "failures",       "search",
                             "rosterSha256", "roster",        "groups",    "figures",        "contentSha256"},
                      "allocation", "");
}

}  // namespace detail

}  // namespace run_record

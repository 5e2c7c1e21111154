#include "run_record/record_search_tables.h"

#include <cmath>

#include "run_record/record_search.h"

namespace run_record {

namespace {

RecordCell Text(std::string text) { return {std::move(text), CellKind::kText}; }
RecordCell Number(std::string text) { return {std::move(text), CellKind::kNumber}; }
RecordCell Count(std::uint64_t value) { return Number(std::to_string(value)); }
// An upper bound may be +infinity: a word, not a number, in a spreadsheet.
RecordCell Bound(core::Extended value) {
    return std::isfinite(value) ? Number(balance::ScoreFigureText(value)) : Text(balance::ScoreFigureText(value));
}

}  // namespace

std::optional<balance::SearchStanding> SearchStandingOf(const RunRecord& record) {
    if (!record.search) return std::nullopt;
    const RecordedSearch& s = *record.search;
    return balance::StandingOf(static_cast<std::uint32_t>(record.parameters.attempts), s.bestIndex, s.bestScore,
                               s.withinTolerance, s.histogram);
}

std::vector<CaptionedValue> SearchHeader(const RunRecord& record) {
    if (!record.search) return {};
    const RecordedSearch& s = *record.search;
    return {
        {"分组方式", Text("从" + std::to_string(record.parameters.attempts) +
                          "次尝试中选最均衡的一次")},                   // the most balanced of N attempts
        {"最佳尝试（第几次）", Count(std::uint64_t{s.bestIndex} + 1)},  // the chosen attempt, from 1
        {"最佳尝试的起始随机种子", Count(s.bestSeed)},                  // the seed it starts at
        // Its score exactly: its 21 digits would change as a spreadsheet's double, so a text.
        {"最佳分数", Text(ScoreText(s.bestScore))},
        {"误差范围内的尝试次数", Count(s.withinTolerance)},  // attempts scoring 1 or less
    };
}

std::vector<RecordTable> SearchTables(const RunRecord& record) {
    const std::optional<balance::SearchStanding> standing = SearchStandingOf(record);
    if (!standing) return {};
    // Where the best attempt stands among all attempts: statistic, rank, score from, score below
    RecordTable table{"最佳尝试在全部尝试中的位置", {}, {"统计", "名次", "分数不低于", "分数低于"}, {}};
    const auto rank = [&](double fraction) {
        const auto place = static_cast<std::uint64_t>(std::ceil(fraction * standing->attempts));
        return Count(std::max<std::uint64_t>(place, 1));
    };
    table.rows.push_back({Text("最佳分数"), Count(standing->rankFirst), Bound(standing->chosenScore),
                          Bound(standing->chosenBin.upper)});  // the best score
    // attempts sharing the best score's bin: their last place
    table.rows.push_back({Text("与最佳同档的尝试"), Count(standing->rankLast), Bound(standing->chosenBin.lower),
                          Bound(standing->chosenBin.upper)});
    table.rows.push_back({Text("1%分位数"), rank(0.01), Bound(standing->onePercent.lower),
                          Bound(standing->onePercent.upper)});  // the 1 % quantile
    table.rows.push_back(
        {Text("中位数"), rank(0.5), Bound(standing->median.lower), Bound(standing->median.upper)});  // the median
    return {table};
}

}  // namespace run_record

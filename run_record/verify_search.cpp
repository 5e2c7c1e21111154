#include "run_record/verify_search.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/best_of_search.h"
#include "core/design_reading.h"
#include "core/design_run.h"
#include "core/roster_snapshot.h"
#include "core/run_error.h"
#include "run_record/record_search.h"
#include "run_record/record_text.h"
#include "run_record/recorded_roster.h"

namespace run_record {

namespace {

const std::string kDiffers = "记录与重算结果不一致：";  // the record and its recomputation differ:

std::string Number(std::uint64_t n) { return std::to_string(n); }
std::string Attempt(std::uint32_t index) { return "第" + Number(std::uint64_t{index} + 1) + "次尝试"; }

Verification Differs(const std::string& why) { return {false, kDiffers + why}; }

// What the search's attempts need, read from the record as the search read
// its inputs: the roster with the run's checks, the decimal reading when the
// search tested the weights as typed, and a design's cells and strata.
struct SearchedSubject {
    core::RosterSnapshot snapshot;
    core::DesignReading reading;
    core::SearchDesign design;
    core::SearchSubject subject;
};

std::unique_ptr<SearchedSubject> ReadAsSearched(const RunRecord& record, const core::Roster& roster,
                                                std::string& message) {
    const core::RunSinks sinks{[&message](const std::string& text) { message = text; }, [](std::int32_t) {},
                               [](const std::string&) {}};
    auto read = std::make_unique<SearchedSubject>();
    const core::RunParameters& p = record.parameters;
    if (!read->snapshot.ReadChecked(roster, sinks)) return nullptr;
    if (p.weights == core::WeightReading::kDecimal && !read->snapshot.ReadDecimalWeights(sinks)) return nullptr;
    read->subject = core::SearchSubject{&read->snapshot, p.groupCount, p.tolerance, p.weights};
    if (record.design && !record.design->IsPlain()) {
        const core::Design& design = *record.design;
        const std::vector<double> measureTolerances = core::ReadMeasureTolerances(design);
        if (!core::ReadDesignCells(design, roster, read->snapshot, measureTolerances, sinks, read->reading) ||
            !core::CheckStrataSplit(read->reading, p.groupCount, sinks)) {
            return nullptr;
        }
        read->design.reading = &read->reading;
        read->design.tolerances.push_back(p.tolerance);
        read->design.tolerances.insert(read->design.tolerances.end(), measureTolerances.begin(),
                                       measureTolerances.end());
        read->design.withinStrata = design.balanceWithinStrata && !read->reading.strata.empty();
        read->subject.design = &read->design;
    }
    return read;
}

// The recorded groups against the picks of an attempt dealt again, member by
// member in the dealing order's layout.
std::optional<std::string> FirstDifference(const RunRecord& record, const core::RosterSnapshot& snapshot,
                                           const std::vector<std::uint32_t>& picks) {
    const std::size_t groupCount = record.groups.size();
    const auto member = [&snapshot](std::uint32_t row) {
        return "“" + PrintableText(snapshot.IdText(row)) + "”（名单第" + Number(row) + "行）";
    };
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0;; ++m) {
            const std::size_t n = m * groupCount + g;
            const bool dealt = n < picks.size();
            const bool recorded = m < members.size();
            if (!dealt && !recorded) break;
            if (dealt && recorded && members[m].row == picks[n]) continue;
            // Named only once a difference is found: every member is compared, on the fast check too.
            const std::string where = "第" + Number(g + 1) + "组第" + Number(m + 1) + "个成员";
            if (!dealt) return where + "在记录中有，重算中没有。";
            if (!recorded) return where + "在记录中没有，重算为" + member(picks[n]) + "。";
            return where + "记录为“" + PrintableText(members[m].id) + "”（名单第" + Number(members[m].row) +
                   "行），重算为" + member(picks[n]) + "。";
        }
    }
    return std::nullopt;
}

// The chosen attempt dealt from `seed`: its groups and score against the record's.
std::optional<Verification> CheckChosenAttempt(const RunRecord& record, const core::SearchSubject& subject,
                                               std::uint32_t seed) {
    const RecordedSearch& search = *record.search;
    core::DealtAttempt dealt;
    try {
        dealt = core::DealAttemptFrom(subject, seed);
    } catch (const core::RunError& e) {
        return Differs("重算" + Attempt(search.bestIndex) + "时出现错误“" + e.what() + "”。");
    }
    if (const std::optional<std::string> differs = FirstDifference(record, *subject.roster, dealt.picks)) {
        return Differs(Attempt(search.bestIndex) + "的" + *differs);
    }
    if (dealt.score != search.bestScore) {
        return Differs("分组相同，但" + Attempt(search.bestIndex) + "的分数重算为" + ScoreText(dealt.score) +
                       "，记录为" + ScoreText(search.bestScore) + "。");
    }
    if (!(dealt.score <= 1)) return Differs(Attempt(search.bestIndex) + "的分数超过1，不在误差范围内。");
    return std::nullopt;
}

Verification CheckWholeSearch(const RunRecord& record, const core::SearchSubject& subject, const SearchVerifying& how,
                              const VerificationWatch& watch) {
    const RecordedSearch& search = *record.search;
    const auto attempts = static_cast<std::uint32_t>(record.parameters.attempts);
    core::SearchControl control;
    control.threads = how.threads;
    control.cancel = watch.cancel;
    if (watch.attemptsMade != nullptr) {
        control.progress = [made = watch.attemptsMade](const core::SearchProgress& progress) {
            made->store(static_cast<std::int32_t>(progress.attemptsDone), std::memory_order_relaxed);
        };
    }
    std::optional<core::SearchSummary> again;
    try {
        again = core::SearchAttempts(subject, record.parameters.seedAtStart, attempts, control);
    } catch (const core::SearchAttemptError& failed) {
        return Differs("重算" + Attempt(failed.index) + "时出现错误“" + failed.error.what() + "”。");
    }
    if (!again) return {false, kVerificationCancelled, true};
    if (again->bestScore < search.bestScore) {
        // "attempt i scores s, lower than the recorded best attempt k's"
        return Differs(Attempt(again->bestIndex) + "的分数为" + ScoreText(again->bestScore) + "，低于记录的最佳尝试（" +
                       Attempt(search.bestIndex) + "，分数" + ScoreText(search.bestScore) + "）。");
    }
    if (again->bestScore == search.bestScore && again->bestIndex < search.bestIndex) {
        // "an earlier attempt i scores the same as the recorded best attempt k: the earliest one is chosen"
        return Differs("更早的" + Attempt(again->bestIndex) + "与记录的最佳尝试（" + Attempt(search.bestIndex) +
                       "）分数相同（" + ScoreText(search.bestScore) + "），应选更早的一次。");
    }
    if (again->bestIndex != search.bestIndex || again->bestScore != search.bestScore) {
        return Differs("重算的最佳尝试为" + Attempt(again->bestIndex) + "（分数" + ScoreText(again->bestScore) +
                       "），记录为" + Attempt(search.bestIndex) + "（分数" + ScoreText(search.bestScore) + "）。");
    }
    if (again->bestSeed != search.bestSeed) {
        return Differs(Attempt(search.bestIndex) + "的起始随机种子重算为" + Number(again->bestSeed) + "，记录为" +
                       Number(search.bestSeed) + "。");
    }
    if (std::optional<Verification> differs = CheckChosenAttempt(record, subject, again->bestSeed)) return *differs;
    if (again->withinTolerance != search.withinTolerance) {
        return Differs("误差范围内的尝试重算为" + Number(again->withinTolerance) + "次，记录为" +
                       Number(search.withinTolerance) + "次。");
    }
    if (!(again->histogram == search.histogram)) return Differs("分数分布与重算的不同。");
    if (again->seedAfter != record.parameters.seedAtEnd) {
        return Differs("重算" + Number(attempts) + "次尝试结束时的随机种子为" + Number(again->seedAfter) + "，记录为" +
                       Number(record.parameters.seedAtEnd) + "。");
    }
    // "the record and its recomputation agree: all N attempts made again, attempt k is the most balanced (score s)"
    return {true, "记录与重算结果一致：完整重算了全部" + Number(attempts) + "次尝试，" + Attempt(search.bestIndex) +
                      "最均衡（分数" + ScoreText(search.bestScore) + "）。"};
}

}  // namespace

Verification VerifySearchRecord(const RunRecord& record, const SearchVerifying& how, const VerificationWatch& watch) {
    if (!record.search) return Differs("这不是最佳尝试搜索的记录。");  // not the record of a search
    const auto attempts = static_cast<std::uint32_t>(record.parameters.attempts);
    if (record.parameters.attempts < 1 || attempts > core::kMaxSearchAttempts || record.search->bestIndex >= attempts ||
        record.groups.empty() ||
        record.roster.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return Differs("记录中的搜索无法重算。");  // the record's search cannot be made again
    }
    if (watch.attemptsRecorded != nullptr)
        watch.attemptsRecorded->store(how.wholeSearch ? record.parameters.attempts : 1);
    if (watch.cancel != nullptr && watch.cancel->load()) return {false, kVerificationCancelled, true};
    const RecordedRoster roster(record.roster, record.design ? &*record.design : nullptr, &record.designCells);
    std::string message;
    std::unique_ptr<SearchedSubject> read;
    try {
        read = ReadAsSearched(record, roster, message);
    } catch (const core::RunError& e) {
        message = e.what();
    }
    if (!read) return Differs("重算时名单无法读取（提示“" + PrintableText(message) + "”）。");
    const core::SearchSubject& subject = read->subject;
    if (how.wholeSearch) return CheckWholeSearch(record, subject, how, watch);
    if (std::optional<Verification> differs = CheckChosenAttempt(record, subject, record.search->bestSeed)) {
        return *differs;
    }
    if (watch.attemptsMade != nullptr) watch.attemptsMade->store(1, std::memory_order_relaxed);
    // "the record agrees with its recomputation for attempt k (fast check: that attempt alone was dealt again;
    // whether it is the most balanced of the N needs the full check)"
    return {true, "记录与重算结果一致：" + Attempt(record.search->bestIndex) + "从其起始随机种子重算，分组与分数（" +
                      ScoreText(record.search->bestScore) + "）相同。（快速核对只重算这一次尝试；要证明它是全部" +
                      Number(attempts) + "次尝试中最均衡的，请完整核对。）"};
}

}  // namespace run_record

#include "run_record/verify_record.h"

#include <limits>
#include <optional>

#include "core/design_run.h"
#include "core/grouping_run.h"
#include "core/roster.h"
#include "core/run_error.h"
#include "run_record/record_text.h"
#include "run_record/recorded_roster.h"
#include "run_record/verify_search.h"

namespace run_record {

namespace {

// The recomputation compares picks, not cells: nothing needs to be kept.
class DiscardingTable : public core::ResultTable {
public:
    void SetColCount(std::int32_t) override {}
    void SetCell(std::int32_t, std::int32_t, const std::string&) override {}
};

const char* const kMatches = "记录与重算结果一致";
const std::string kDiffers = "记录与重算结果不一致：";

// The ID as the record's text shows it: a tab, a line break or bytes that are
// not UTF-8 in it must not break or garble the one line of the verification.
std::string MemberText(const std::string& id, std::uint32_t row) {
    return "“" + PrintableText(id) + "”（名单第" + std::to_string(row) + "行）";
}

}  // namespace

Verification VerifyRecord(const RunRecord& record) { return VerifyRecord(record, VerificationWatch{}); }

Verification VerifyRecord(const RunRecord& record, const VerificationWatch& watch) {
    if (record.search) return VerifySearchRecord(record, SearchVerifying{}, watch);
    if (record.roster.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return {false, kDiffers + "名单过长，无法重算。"};
    }
    const RecordedRoster roster(record.roster, record.design ? &*record.design : nullptr, &record.designCells);
    DiscardingTable table;
    std::string message;
    // Progress comes after every attempt: once the attempts exceed the
    // recorded count, the recorded one cannot be reproduced, so the
    // recomputation stops there and never costs more than the run it claims.
    // The same sink is the seam for cancelling: between two attempts, so the
    // core's run itself carries no check of its own.
    struct TooManyAttempts {};
    struct Cancelled {};
    std::int64_t attempts = 0;
    core::RunSinks sinks{[&message](const std::string& text) { message = text; }, [](std::int32_t) {},
                         [&attempts, &record, &watch](const std::string&) {
                             if (++attempts > record.parameters.attempts) throw TooManyAttempts{};
                             if (watch.attemptsMade != nullptr) {
                                 watch.attemptsMade->store(static_cast<std::int32_t>(attempts),
                                                           std::memory_order_relaxed);
                             }
                             if (watch.cancel != nullptr && watch.cancel->load(std::memory_order_relaxed)) {
                                 throw Cancelled{};
                             }
                         }};
    if (watch.attemptsRecorded != nullptr) watch.attemptsRecorded->store(record.parameters.attempts);
    if (watch.cancel != nullptr && watch.cancel->load()) return {false, kVerificationCancelled, true};
    core::RandomSource random(record.parameters.seedAtStart);
    std::optional<core::GroupingOutcome> outcome;
    // A designed run starts from the recorded seed whichever source gave it.
    std::optional<core::Design> design;
    if (record.design) {
        core::DesignRunRecord recorded;
        recorded.design = *record.design;
        recorded.seed = record.parameters.seedAtStart;
        design = core::ReproducingDesign(recorded);
    }
    core::RunOptions options{record.parameters.rule, &outcome, record.parameters.weights};
    options.design = design ? &*design : nullptr;
    try {
        core::GroupingRun(record.parameters.toleranceText, record.parameters.totalText,
                          record.parameters.groupCountText, roster, table, sinks, random, options);
    } catch (const core::RunError& e) {
        return {false, kDiffers + "重算时出现错误“" + e.what() + "”。"};
    } catch (const Cancelled&) {
        return {false, kVerificationCancelled, true};
    } catch (const TooManyAttempts&) {
        return {false, kDiffers + "记录为" + std::to_string(record.parameters.attempts) + "次尝试，但重算的第" +
                           std::to_string(record.parameters.attempts) + "次尝试没有通过检验。"};
    }
    if (!outcome) return {false, kDiffers + "重算没有得到分组（提示“" + message + "”）。"};

    const auto groupCount = static_cast<std::size_t>(outcome->parameters.groupCount);
    if (record.groups.size() != groupCount) {
        return {false, kDiffers + "重算得到" + std::to_string(groupCount) + "个组，记录中有" +
                           std::to_string(record.groups.size()) + "个。"};
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0;; ++m) {
            const std::size_t n = m * groupCount + g;
            const bool recomputed = n < outcome->picks.size();
            const bool recorded = m < members.size();
            if (!recomputed && !recorded) break;
            // Built only when needed: a matching member costs a comparison, no text.
            const auto where = [g, m] {
                return "第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员";
            };
            if (!recomputed) return {false, kDiffers + where() + "在记录中有，重算中没有。"};
            const std::uint32_t row = outcome->picks[n];
            const core::RosterRowReading& shown = outcome->roster[outcome->roster[row - 1].countedRow - 1];
            if (!recorded)
                return {false, kDiffers + where() + "在记录中没有，重算为" + MemberText(shown.texts.id, row) + "。"};
            if (members[m].row != row || members[m].id != shown.texts.id || members[m].weight != shown.texts.weight) {
                return {false, kDiffers + where() + "记录为" + MemberText(members[m].id, members[m].row) + "，重算为" +
                                   MemberText(shown.texts.id, row) + "。"};
            }
        }
    }
    if (outcome->parameters.attempts != record.parameters.attempts) {
        return {false, kDiffers + "分组相同，但重算用了" + std::to_string(outcome->parameters.attempts) +
                           "次尝试，记录为" + std::to_string(record.parameters.attempts) + "次。"};
    }
    if (outcome->parameters.seedAtEnd != record.parameters.seedAtEnd) {
        return {false, kDiffers + "分组相同，但重算结束时的随机种子为" + std::to_string(outcome->parameters.seedAtEnd) +
                           "，记录为" + std::to_string(record.parameters.seedAtEnd) + "。"};
    }
    return {true, kMatches};
}

}  // namespace run_record

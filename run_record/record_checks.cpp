/*
 * Refuses run records whose sizes, counts or texts do not fit what a run can hold. A check throws
 * RecordError on a bad value and returns silently otherwise; the checks share one refusal function
 * and keep no state.
 */
#include "run_record/record_checks.h"

#include <string>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "run_record/record_file.h"
#include "run_record/record_limits.h"
#include "run_record/record_text.h"
#include "run_record/strict_json.h"

namespace run_record::detail {

namespace {

[[noreturn]] void Refuse(const std::string& message) { throw RecordError(message); }

// Lets a strict_json::Reader refuse with the same RecordError as the checks here.
const strict_json::Voice kRecordVoice{"记录", Refuse};

}  // namespace

void RefuseRosterBeyondLimit(std::size_t rows) {
    if (rows <= kMaxRecordSubjects) return;
    Refuse("记录的名单有" + std::to_string(rows) + "行，超过本程序的上限" + std::to_string(kMaxRecordSubjects) +
           "行。");
}

void RefuseCountsBeyondRun(std::int64_t groupCount, std::int64_t attempts) {
    if (groupCount > static_cast<std::int64_t>(kMaxRecordGroups)) {
        Refuse("记录中的分组数为" + std::to_string(groupCount) + "，超过本程序的上限" +
               std::to_string(kMaxRecordGroups) + "。");
    }
    // The failed attempts allowed plus one that succeeds, added in 64 bits to match the type of
    // `attempts`.
    constexpr std::int64_t kMostAttempts = std::int64_t{core::kMaxFailedAttempts} + 1;
    if (attempts > kMostAttempts) {
        Refuse("记录中的尝试次数为" + std::to_string(attempts) + "，一次运行最多只有" + std::to_string(kMostAttempts) +
               "次尝试。");
    }
}

void RefuseTextBeyondLimit(const std::string& text, const std::string& name) {
    strict_json::Reader(kRecordVoice, kMaxRecordTextChars).RefuseTextBeyondLimit(text, name);
}

void RefuseTotalNotMatchingRoster(const RunRecord& record) {
    const std::int64_t total = record.parameters.total;
    // A total of 12 with 11 rows is refused below, but a total of 1 passes with any roster.
    if (total < 2 || total > static_cast<std::int64_t>(kMaxRecordSubjects)) return;
    if (static_cast<std::int64_t>(record.roster.size()) == total) return;
    Refuse("记录中的总数量" + std::to_string(total) + "与名单的" + std::to_string(record.roster.size()) + "行不符。");
}

}  // namespace run_record::detail

/*
 * Names the groups of a run and judges whether a plan fits its group count. The refusal check goes
 * from text lengths to the number of treatments, then blanks and duplicates, then code capacity,
 * and returns at the first problem it meets. Name lookup does not depend on that check: a group
 * without a treatment falls back to its number.
 */
#include "core/treatment_plan.h"

#include "core/number_text.h"
#include "limits/limits.h"

namespace core {

namespace {

constexpr std::int32_t kLetterCodes = 26;
constexpr std::int32_t kDigitCodes = 900;  // 100 … 999

}  // namespace

std::int32_t CodeCapacity(BlindCoding coding) {
    switch (coding) {
        case BlindCoding::kLetters: return kLetterCodes;
        case BlindCoding::kDigits: return kDigitCodes;
        case BlindCoding::kNone: break;
    }
    return 0;
}

const char* BlindCodingName(BlindCoding coding) {
    switch (coding) {
        case BlindCoding::kLetters: return "letters";
        case BlindCoding::kDigits: return "digits";
        case BlindCoding::kNone: break;
    }
    return "none";
}

std::string NumberedGroupName(std::int32_t group) { return std::to_string(group) + "组"; }

std::string TreatmentName(const TreatmentPlan& plan, std::int32_t group) {
    // The lower bound is tested first, so the cast sees no negative number; with two treatments,
    // group 3 becomes 3组.
    if (group >= 1 && static_cast<std::size_t>(group) <= plan.treatments.size())
        return plan.treatments[static_cast<std::size_t>(group - 1)];
    return NumberedGroupName(group);
}

namespace {

bool TooLong(const std::string& text) {
    // A character takes at least one byte, so a text within the limit in bytes is within it in
    // characters.
    if (text.size() <= limits::kMaxCellChars) return false;
    std::size_t chars = 0;
    // Continuation bytes (10xxxxxx) are skipped: 组 takes three bytes and counts once.
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return chars > limits::kMaxCellChars;
}

}  // namespace

std::string TreatmentPlanRefusal(const TreatmentPlan& plan, std::int32_t groupCount) {
    // Every text the record keeps is one a roster cell could hold.
    for (const std::string* text : {&plan.study.name, &plan.study.operatorName, &plan.study.remarks}) {
        if (TooLong(*text)) return limits::kMsgTextTooLong;
    }
    for (const std::string& treatment : plan.treatments) {
        if (TooLong(treatment)) return limits::kMsgTextTooLong;
    }
    const std::size_t named = plan.treatments.size();
    // A negative count is taken as 0, since the cast would otherwise turn it into a huge number.
    if (named != 0 && named != static_cast<std::size_t>(groupCount < 0 ? 0 : groupCount)) {
        // "N treatments were named, but there are G groups: name one treatment per group"
        return "给出了" + std::to_string(named) + "个处理，但分组数为" + std::to_string(groupCount) +
               "，须每组一个处理!";
    }
    for (std::size_t i = 0; i < named; ++i) {
        const std::string trimmed = TrimBlanks(plan.treatments[i]);
        // "the treatment of group N is empty"
        if (trimmed.empty()) return "第" + std::to_string(i + 1) + "组的处理名称为空!";
        // For A, B and A with a trailing space, the third matches the first, and groups 1 and 3
        // are reported.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (TrimBlanks(plan.treatments[earlier]) == trimmed) {
                // "the treatments of groups M and N are both "name""
                return "第" + std::to_string(earlier + 1) + "组与第" + std::to_string(i + 1) + "组的处理名称相同（“" +
                       trimmed + "”）!";
            }
        }
    }
    // Without the kNone test its capacity of 0 would refuse every run with groups; with digits,
    // 900 groups pass and 901 do not.
    if (plan.coding != BlindCoding::kNone && groupCount > CodeCapacity(plan.coding)) {
        // "letter codes serve at most 26 groups; there are G"
        const char* kind = plan.coding == BlindCoding::kLetters ? "字母编码" : "三位数编码";
        return std::string(kind) + "最多只能用于" + std::to_string(CodeCapacity(plan.coding)) + "组，现有" +
               std::to_string(groupCount) + "组!";
    }
    return {};
}

}  // namespace core

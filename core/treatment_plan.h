#pragma once

// What the groups of a run stand for and how they are shown to the people
// doing the work: a treatment per group, whether the groups are coded
// (盲法编码), and the study the run belongs to. None of it changes the run:
// the allocation is made exactly as without it.

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// How each group is coded when the allocation is blinded.
enum class BlindCoding : std::uint8_t {
    kNone,     // not blinded: groups shown by number (and treatment)
    kLetters,  // A, B, …: the first G capital letters, at most 26 groups
    kDigits,   // three-digit numbers 100 … 999, at most 900 groups
};

// The study a run belongs to: shown on the lists and kept in the record.
struct StudyDetails {
    std::string name;          // 研究名称或编号: the study's name or number
    std::string operatorName;  // 操作者
    std::string remarks;       // 备注

    bool IsEmpty() const { return name.empty() && operatorName.empty() && remarks.empty(); }
    bool operator==(const StudyDetails&) const = default;
};

struct TreatmentPlan {
    // treatments[g - 1] is group g's treatment (溶媒对照, 低剂量, …). Empty:
    // every group is named by its number (1组, 2组, …).
    std::vector<std::string> treatments;
    BlindCoding coding = BlindCoding::kNone;
    StudyDetails study;

    // Nothing chosen: runs, lists, files and records are as without a plan.
    bool IsEmpty() const { return treatments.empty() && coding == BlindCoding::kNone && study.IsEmpty(); }
    bool IsBlinded() const { return coding != BlindCoding::kNone; }
    bool operator==(const TreatmentPlan&) const = default;
};

// How many groups the coding can code: 26 letters, 900 numbers (0 for kNone).
std::int32_t CodeCapacity(BlindCoding coding);

// "letters", "digits" (the names in files and on the command line); "none".
const char* BlindCodingName(BlindCoding coding);

// "1组", "2组", …: the name of a group no treatment was given to.
std::string NumberedGroupName(std::int32_t group);

// Group g's treatment (from 1): the named one, or NumberedGroupName(g).
std::string TreatmentName(const TreatmentPlan& plan, std::int32_t group);

// Why the plan cannot serve a run of `groupCount` groups, in Chinese (one
// sentence, as the run's messages are), or empty when it can: treatments
// named but not one per group, a blank treatment, two treatments the same
// after trimming, more groups than the coding has codes.
std::string TreatmentPlanRefusal(const TreatmentPlan& plan, std::int32_t groupCount);

}  // namespace core

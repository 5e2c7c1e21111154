#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "labels/label_plan.h"
#include "run_record/recorded_run.h"

namespace labels {

// One label a subject, or one a cage.
enum class LabelUnit { kSubject, kCage };

struct LabelChoice {
    LabelUnit unit = LabelUnit::kSubject;
    // The design column (0 for roster column 3) whose cells name the cages;
    // needed for cage labels, shown on subject labels when set.
    std::optional<std::size_t> cageColumn;
    std::string study;  // the study's name or number; no line when empty
    bool qrCodes = true;
};

// What a label calls a subject's group: its caption ("组别", "编码") and the
// group's text for the 1-based group number ("1组", "A").
struct GroupNaming {
    std::string caption = "组别";
    std::function<std::string(std::size_t group)> text;
};

// The design column a cage label is made by: the first whose caption holds
// 笼 or (in any case) "cage", such as 笼号, 笼位 or Cage; nullopt when none does.
std::optional<std::size_t> GuessCageColumn(const core::Design& design);

// The date of the record's run ("2026-12-24" of "2026-12-24 18:30:05 UTC+08:00").
std::string RunDate(const run_record::RunRecord& record);

// The labels of the record's subjects in roster order: the ID (emphasised,
// and in the QR code), the group, the weight as typed, the cage, the study
// and the run's date. For cage labels, one a cage in the order the roster
// first names it: the cage (emphasised, and in the QR code), the groups of
// its subjects, its subjects' IDs with their weights, the study and the date.
// Texts are made printable (run_record::PrintableText) but never cut.
std::vector<LabelContent> RecordLabels(const run_record::RunRecord& record, const LabelChoice& choice,
                                       const GroupNaming& naming);

}  // namespace labels

/*
 * Turns a run record into the texts of its labels, one for each subject or one for each cage.
 * RecordLabels has SubjectsOf flatten the record's groups into one list in roster order, and both
 * kinds of label are built from that list, their lines added from top to bottom. Ids, weights and
 * cages pass through Printable for the printed lines, while the QR text takes the id or cage as
 * recorded. GuessCageColumn and RunDate can also be called on their own.
 */
#include "labels/record_labels.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/number_text.h"
#include "run_record/record_text.h"

namespace labels {

namespace {

// Looks for the word anywhere in the caption and in any letter case, so "Cage No." matches.
bool NamesCages(const std::string& caption) {
    if (caption.find("笼") != std::string::npos) return true;
    std::string lower = caption;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of Chinese text are where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("cage") != std::string::npos;
}

struct Subject {
    std::string id;
    std::string weight;
    std::size_t group = 0;  // 1-based
    // Stays empty when no cage column is chosen or the subject's row has no such cell.
    std::string cage;
};

// The record's subjects in roster order, with their groups.
std::vector<Subject> SubjectsOf(const run_record::RunRecord& record, const std::optional<std::size_t>& cageColumn) {
    std::vector<Subject> subjects;
    // Each subject is held with its roster row until the sort: a member of group 2 in row 1 comes
    // before one of group 1 in row 3.
    std::vector<std::pair<std::uint32_t, Subject>> placed;
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        for (const run_record::RecordedMember& member : record.groups[g].members) {
            Subject subject{member.id, member.weight, g + 1, {}};
            const std::size_t row = member.row;
            // Roster rows count from 1, so row 1 reads designCells[0]. Row 0, a row past the end
            // or a row with too few cells leaves the cage empty instead of reading out of bounds.
            if (cageColumn && row >= 1 && row <= record.designCells.size() &&
                *cageColumn < record.designCells[row - 1].size()) {
                subject.cage = record.designCells[row - 1][*cageColumn];
            }
            placed.emplace_back(member.row, std::move(subject));
        }
    }
    // Stable, so members with the same row keep the order of their groups.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    subjects.reserve(placed.size());
    for (auto& [row, subject] : placed) subjects.push_back(std::move(subject));
    return subjects;
}

std::string Printable(const std::string& text) { return run_record::PrintableText(text); }

std::string CageCaption(const run_record::RunRecord& record, std::size_t column) {
    // Without a design, or with a column beyond its columns, the general caption below is used.
    if (record.design && column < record.design->columns.size())
        return Printable(core::TrimBlanks(record.design->columns[column].caption));
    return "笼号";
}

void AddStudyAndDate(LabelContent& label, const LabelChoice& choice, const std::string& date) {
    if (!core::IsBlank(choice.study)) label.lines.push_back({"课题：" + Printable(choice.study), false});
    if (!date.empty()) label.lines.push_back({"日期：" + date, false});
}

}  // namespace

std::optional<std::size_t> GuessCageColumn(const core::Design& design) {
    for (std::size_t i = 0; i < design.columns.size(); ++i) {
        // The first matching column wins when several captions name cages.
        if (NamesCages(design.columns[i].caption)) return i;
    }
    return std::nullopt;
}

std::string RunDate(const run_record::RunRecord& record) {
    const std::size_t blank = record.dateTime.find(' ');
    // Keeps what stands before the first blank; a text without one is taken whole.
    return Printable(blank == std::string::npos ? record.dateTime : record.dateTime.substr(0, blank));
}

std::vector<LabelContent> RecordLabels(const run_record::RunRecord& record, const LabelChoice& choice,
                                       const GroupNaming& naming) {
    const std::vector<Subject> subjects = SubjectsOf(record, choice.cageColumn);
    const std::string date = RunDate(record);
    const std::string groupCaption = naming.caption + "：";
    // Without a naming function group 2 reads "2组".
    const auto groupText = [&naming](std::size_t group) {
        return Printable(naming.text ? naming.text(group) : std::to_string(group) + "组");
    };
    std::vector<LabelContent> labels;
    // Without a cage column there is nothing to gather by, so labels by cage fall back to one for
    // each subject. The code after this branch relies on that when it dereferences `cageColumn`.
    if (choice.unit == LabelUnit::kSubject || !choice.cageColumn) {
        const std::string cageCaption = choice.cageColumn ? CageCaption(record, *choice.cageColumn) : std::string();
        labels.reserve(subjects.size());
        for (const Subject& subject : subjects) {
            LabelContent label;
            label.lines.push_back({Printable(subject.id), true});
            label.lines.push_back({groupCaption + groupText(subject.group), false});
            label.lines.push_back({"体重：" + Printable(subject.weight), false});
            if (choice.cageColumn) label.lines.push_back({cageCaption + "：" + Printable(subject.cage), false});
            AddStudyAndDate(label, choice, date);
            // The unaltered id, so that a scan gives the text the record holds.
            if (choice.qrCodes) label.qrText = subject.id;
            labels.push_back(std::move(label));
        }
        return labels;
    }
    // Cages in the order the roster first names them.
    std::vector<std::string> cages;
    // Holds pointers into `subjects`, which must not change while they are in use. The map sorts
    // its keys, so `cages` keeps the roster's order beside it.
    std::map<std::string, std::vector<const Subject*>> members;
    for (const Subject& subject : subjects) {
        // Cages are told apart by their exact text: "A1" and "a1" get a label each. Only the first
        // subject of a cage adds it to `cages`.
        auto [at, added] = members.try_emplace(subject.cage);
        if (added) cages.push_back(subject.cage);
        at->second.push_back(&subject);
    }
    const std::string cageCaption = CageCaption(record, *choice.cageColumn);
    for (const std::string& cage : cages) {
        LabelContent label;
        // Subjects without a cage are still printed, on a label marked as not filled in; it gets
        // no QR code, having no cage to name.
        const bool unnamed = core::IsBlank(cage);
        label.lines.push_back({cageCaption + " " + (unnamed ? std::string("（未填）") : Printable(cage)), true});
        std::vector<std::size_t> groups;
        std::string ids;
        for (const Subject* subject : members[cage]) {
            // Each group is listed once, in the order its first subject appears: subjects of
            // groups 2, 1 and 2 give "2组、1组" with the default naming.
            if (std::find(groups.begin(), groups.end(), subject->group) == groups.end())
                groups.push_back(subject->group);
            if (!ids.empty()) ids += "、";
            // Subjects "A1" of weight 20 and "A2" of weight 21 read "A1（20）、A2（21）".
            ids += Printable(subject->id) + "（" + Printable(subject->weight) + "）";
        }
        std::string groupList;
        for (const std::size_t group : groups) groupList += (groupList.empty() ? "" : "、") + groupText(group);
        label.lines.push_back({groupCaption + groupList, false});
        label.lines.push_back({"编号（体重）：" + ids, false});
        AddStudyAndDate(label, choice, date);
        if (choice.qrCodes && !unnamed) label.qrText = cage;
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace labels

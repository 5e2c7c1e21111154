/*
 * Lists a run's subjects with their group codes as a sheet, and reduces a sheet to plain text
 * rows. Members are gathered as pointers into the record and the code assignment, the pointers are
 * sorted, and text is copied only when the cells are made. The record and the codes must therefore
 * stay unchanged until the sheet is returned.
 */
#include "run_record/coded_list.h"

#include <algorithm>

#include "roster_io/csv_writers.h"

namespace run_record {

namespace {

constexpr const char* kCodeHeading = "编码";

struct ListedMember {
    const RecordedMember* member;
    const std::string* code;
    std::size_t dealt;  // group by group, member by member: the record's order
};

}  // namespace

roster_io::Sheet CodedListSheet(const RunRecord& record, const core::CodeAssignment& codes, CodedListOrder order) {
    std::vector<ListedMember> listed;
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        for (const RecordedMember& member : record.groups[g].members) {
            // The code is looked up by the group's zero-based position in the record, so the
            // assignment must follow the same group order.
            listed.push_back({&member, &codes.codeOfGroup.at(g), listed.size()});
        }
    }
    if (order == CodedListOrder::kById) {
        // IDs compare as text, so "S10" comes before "S2"; equal IDs fall back to the roster row.
        std::stable_sort(listed.begin(), listed.end(), [](const ListedMember& a, const ListedMember& b) {
            if (a.member->id != b.member->id) return a.member->id < b.member->id;
            return a.member->row < b.member->row;
        });
    } else {
        // Members of one group compare equal here, so only a stable sort keeps them in member
        // order.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const ListedMember& a, const ListedMember& b) { return *a.code < *b.code; });
    }
    roster_io::Sheet sheet;
    const auto text = [](std::string value) {
        return roster_io::SheetCell{std::move(value), roster_io::SheetCell::Kind::kText};
    };
    if (record.plan && !record.plan->study.IsEmpty()) {
        const core::StudyDetails& study = record.plan->study;
        for (const auto& [caption, value] :
             {std::pair{"研究名称", &study.name}, std::pair{"操作者", &study.operatorName},
              std::pair{"备注", &study.remarks}}) {
            if (!value->empty()) sheet.rows.push_back({{text(caption), text(*value)}, false});
        }
        sheet.rows.push_back({});
    }
    sheet.rows.push_back({{text(roster_io::kIdHeading), text(roster_io::kWeightHeading), text(kCodeHeading)}, true});
    for (const ListedMember& entry : listed) {
        sheet.rows.push_back(
            {{text(entry.member->id), {entry.member->weight, roster_io::SheetCell::Kind::kDecimal}, text(*entry.code)},
             false});
    }
    sheet.columnWidths = {16, 10, 8};
    return sheet;
}

roster_io::TextTable SheetTexts(const roster_io::Sheet& sheet) {
    roster_io::TextTable table;
    table.reserve(sheet.rows.size());
    for (const roster_io::SheetRow& row : sheet.rows) {
        roster_io::Row& texts = table.emplace_back();
        // Cell kinds are dropped, but an empty separator row still yields an empty row.
        for (const roster_io::SheetCell& cell : row.cells) texts.push_back(cell.text);
    }
    return table;
}

}  // namespace run_record

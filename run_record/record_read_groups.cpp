// The record's roster and groups, and the outcome they describe.

#include <algorithm>
#include <string>
#include <vector>

#include "run_record/record_checks.h"
#include "run_record/record_design.h"
#include "run_record/record_reading.h"
#include "run_record/record_text.h"
#include "run_record/run_record.h"

namespace run_record::detail {

namespace {

// Establishes that the groups deal out the roster exactly. It has to pass before CheckMemberTexts,
// which uses the members' row numbers as indexes without testing them again.
void CheckGroups(const RunRecord& record) {
    const std::size_t rows = record.roster.size();
    const auto groupCount = static_cast<std::size_t>(record.parameters.groupCount);
    // An empty roster still allows one group. A negative count becomes a huge unsigned number in
    // the cast above and fails the upper bound, and the lower bound keeps zero out of the
    // divisions below.
    if (groupCount < 1 || groupCount > std::max<std::size_t>(rows, 1)) {
        Refuse("记录中的组数" + std::to_string(record.parameters.groupCount) + "与名单的" + std::to_string(rows) +
               "行不符。");
    }
    if (record.groups.size() != groupCount) {
        Refuse("记录中有" + std::to_string(record.groups.size()) + "个组，与组数" + std::to_string(groupCount) +
               "不符。");
    }
    for (std::size_t g = 0; g < groupCount; ++g) {
        // Rows are dealt in turn, so the first rows % groupCount groups get one more: 10 rows in 3
        // groups give 4, 3 and 3.
        const std::size_t expected = rows / groupCount + (g < rows % groupCount ? 1 : 0);
        const std::size_t count = record.groups[g].members.size();
        if (count != expected) {
            Refuse("第" + std::to_string(g + 1) + "组有" + std::to_string(count) + "个成员，按发放顺序应为" +
                   std::to_string(expected) + "个。");
        }
    }
    // The sizes checked above add up to the number of rows, so once no row is out of range or
    // repeated, every row is in exactly one group; no separate search for missing rows is needed.
    std::vector<std::uint32_t> seen(rows, 0);
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::uint32_t row = members[m].row;
            if (row < 1 || row > rows) {
                Refuse("第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员的行号" +
                       std::to_string(row) + "不在名单中。");
            }
            if (seen[row - 1]++ != 0) Refuse("名单第" + std::to_string(row) + "行在分组中出现了不止一次。");
        }
    }
}

// The shown texts of each member are those of the first row bearing its ID.
void CheckMemberTexts(const RunRecord& record, const core::GroupingOutcome& outcome) {
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        const auto& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            // Two steps, both from 1-based row numbers: if row 5 repeats the ID of row 2, its
            // countedRow is 2 and the member must show the texts of roster[1].
            const core::RosterRowReading& shown = outcome.roster[outcome.roster[members[m].row - 1].countedRow - 1];
            if (members[m].id != shown.texts.id || members[m].weight != shown.texts.weight) {
                Refuse("第" + std::to_string(g + 1) + "组第" + std::to_string(m + 1) + "个成员的编号或体重与名单第" +
                       std::to_string(members[m].row) + "行不符。");
            }
        }
    }
}

}  // namespace

// Needs the parameters, rosterSha256 and any design already in the record: the design decides
// which members a row may have, and the total and the digest are compared once all rows are read.
void ReadRoster(const RecordReader& in, const Value& root, const Sha256Function& sha256, RunRecord& record) {
    const Value& roster = in.Array(root, "roster", "");
    // Tested before the reserve, so that an oversized array costs no memory for its rows.
    RefuseRosterBeyondLimit(roster.Size());
    record.roster.reserve(roster.Size());
    for (rapidjson::SizeType r = 0; r < roster.Size(); ++r) {
        const Value& row = roster[r];
        const Where where(nullptr, "roster", r);
        if (!row.IsObject()) in.WrongType(where.Element());
        // Row numbers must run 1, 2, 3 and so on in file order, because the groups refer to rows
        // by position.
        if (in.IntegerMember(row, "row", where, 1, kInt32Max) != static_cast<std::int64_t>(r) + 1) {
            in.BadValue(Name(where, "row").Text());
        }
        // Braces evaluate left to right, so a fault in the ID is reported before one in the
        // weight.
        core::RosterRow recorded{in.TextMember(row, "id", where), in.TextMember(row, "weight", where)};
        if (record.design) {
            ReadRowCells(in, row, where, record);
            in.NoOtherMembers(row, {"row", "id", "weight", "cells"}, where);
        } else {
            // Without a design, "cells" counts as an unknown member and is refused.
            in.NoOtherMembers(row, {"row", "id", "weight"}, where);
        }
        record.roster.push_back(std::move(recorded));
    }
    RefuseTotalNotMatchingRoster(record);
    if (RecordRosterSha256(record, sha256) != record.rosterSha256) {
        Refuse("名单的SHA-256校验值与记录不符：名单或校验值被改动过。");
    }
}

// Checks only the form of the groups and their numbering from 1. Whether their number, sizes and
// rows suit the roster is left to CheckGroups.
void ReadGroups(const RecordReader& in, const Value& root, RunRecord& record) {
    const Value& groups = in.Array(root, "groups", "");
    for (rapidjson::SizeType g = 0; g < groups.Size(); ++g) {
        const Value& group = groups[g];
        const Where where(nullptr, "groups", g);
        if (!group.IsObject()) in.WrongType(where.Element());
        if (in.IntegerMember(group, "group", where, 1, kInt32Max) != static_cast<std::int64_t>(g) + 1) {
            in.BadValue(Name(where, "group").Text());
        }
        const Value& members = in.Array(group, "members", where);
        in.NoOtherMembers(group, {"group", "members"}, where);
        RecordedGroup recorded;
        recorded.members.reserve(members.Size());
        for (rapidjson::SizeType m = 0; m < members.Size(); ++m) {
            const Value& member = members[m];
            const Where at(&where, "members", m);
            if (!member.IsObject()) in.WrongType(at.Element());
            // Any 32-bit row number is let through, 0 included, so that CheckGroups can refuse a
            // wrong one with the group and member it belongs to. The range also keeps the cast
            // exact.
            recorded.members.push_back({static_cast<std::uint32_t>(in.IntegerMember(member, "row", at, 0, 0xFFFFFFFF)),
                                        in.TextMember(member, "id", at), in.TextMember(member, "weight", at)});
            in.NoOtherMembers(member, {"row", "id", "weight"}, at);
        }
        record.groups.push_back(std::move(recorded));
    }
}

// The order matters: the groups are proved to fit the roster first, then the design, and only then
// is the outcome built, whose counted rows CheckMemberTexts needs.
core::GroupingOutcome CheckedOutcome(const RunRecord& record) {
    CheckGroups(record);
    if (const std::string refusal = DesignRefusal(record); !refusal.empty()) {
        // "the record's roster cannot be grouped with its design: <the run's message>"
        Refuse("记录中的名单不能按其分组设计分组：" + PrintableText(refusal));
    }
    core::GroupingOutcome outcome = OutcomeOf(record);
    CheckMemberTexts(record, outcome);
    return outcome;
}

}  // namespace run_record::detail

#include "run_record/record_tables.h"

#include "balance/figure_text.h"
#include "run_record/record_text.h"

namespace run_record {
namespace {

RecordCell Text(std::string text) { return {std::move(text), CellKind::kText}; }
RecordCell Number(std::string text) { return {std::move(text), CellKind::kNumber}; }
RecordCell Typed(std::string text) { return {std::move(text), CellKind::kTyped}; }
RecordCell Count(std::int64_t value) { return Number(std::to_string(value)); }

RecordCell OptionalFixed(const std::optional<double>& value, int decimals) {
    return value ? Number(balance::FixedText(*value, decimals)) : Text("—");
}

RecordCell OptionalInt(const std::optional<std::int32_t>& value) {
    return value ? Count(*value) : Text("—");
}

std::string RowId(const RunRecord& record, std::uint32_t row) {
    return row >= 1 && row <= record.roster.size() ? record.roster[row - 1].id : std::string();
}

}  // namespace

std::vector<CaptionedValue> RecordHeader(const RunRecord& record) {
    return {
        // A version such as 1.0 is a name, not a number.
        {"日期时间", Text(record.dateTime)},                          // date and time
        {"程序版本", Text(record.programVersion)},                    // program version
        {"本次启动后第几次分组", Count(record.runNumber)},            // run number since the start
        {"起始随机种子", Count(record.seedAtStart)},                  // starting seed
        {"误差范围", Typed(record.toleranceText)},                    // tolerance as typed
        {"误差范围读作", Number(balance::FixedText(record.tolerance, 6))},  // tolerance read as
        {"总数", Typed(record.totalText)},                            // total as typed
        {"组数", Typed(record.groupCountText)},                       // group count as typed
        {"检验方式", Text(record.rule == core::BalanceRule::kEveryPair ? "所有组两两比较"   // every pair
                                                                       : "相邻组比较")},  // neighbouring groups
        {"尝试次数", Count(record.attempts)},                         // attempts
        {"失败次数", Count(record.failures)},                         // failed attempts
        {"名单SHA-256", Text(record.rosterSha256)},                   // the roster's digest
    };
}

RecordTable GroupMembersTable(const RunRecord& record) {
    RecordTable table{"分组名单", {}, {"组别", "序号", "编号", "体重", "名单行号"}, {}};  // groups: group, place, ID, weight, row
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        const std::vector<RecordedMember>& members = record.groups[g].members;
        for (std::size_t m = 0; m < members.size(); ++m) {
            table.rows.push_back({Count(static_cast<std::int64_t>(g + 1)), Count(static_cast<std::int64_t>(m + 1)),
                                  Typed(members[m].id), Typed(members[m].weight), Count(members[m].row)});
        }
    }
    return table;
}

RecordTable FiguresTable(const RunRecord& record) {
    // figures per group: group, members, then the whole-number weights the
    // balance test counted: sum, mean, SD, minimum, maximum
    RecordTable table{"各组统计",
                      {{"", 2}, {"检验所计的整数体重", 5}},
                      {"组别", "只数", "体重和", "平均", "标准差", "最小", "最大"},
                      {}};
    for (const balance::GroupFigures& f : record.figures.groups) {
        table.rows.push_back({Count(f.group), Count(f.memberCount), Number(balance::FixedText(f.sum, 0)),
                              OptionalFixed(f.mean, 2), OptionalFixed(f.standardDeviation, 2), OptionalInt(f.minimum),
                              OptionalInt(f.maximum)});
    }
    return table;
}

RecordTable NeighboursTable(const RunRecord& record) {
    // neighbouring groups: groups, deviation, beyond the tolerance
    RecordTable table{"相邻组相差", {}, {"两组", "相差", "超过误差范围"}, {}};
    for (const balance::NeighbourDeviation& n : record.figures.neighbours) {
        table.rows.push_back({Text("第" + std::to_string(n.firstGroup) + "组与第" + std::to_string(n.secondGroup) + "组"),
                              Text(balance::DeviationText(n.kind, n.deviation, 2)),
                              Text(n.exceedsTolerance ? "是" : "否")});  // yes / no
    }
    return table;
}

std::string LargestDifferenceText(const RunRecord& record) { return balance::LargestDifferenceSentence(record.figures); }

RecordTable PartlyReadTable(const RunRecord& record) {
    // weights not read whole as a number: row, ID, weight as typed, counted as
    RecordTable table{"未完整读成数字的体重", {}, {"名单行号", "编号", "体重（原文）", "计为"}, {}};
    for (const balance::PartlyReadWeight& p : record.figures.partlyRead) {
        table.rows.push_back({Count(p.row), Typed(RowId(record, p.row)), Typed(p.text), Count(p.counted)});
    }
    return table;
}

std::string PartlyReadSummary(const RunRecord& record, std::size_t shown) {
    const std::vector<balance::PartlyReadWeight>& partly = record.figures.partlyRead;
    if (partly.empty()) return {};
    // "N weights were not read whole as a number: row r "text" counted as v, ..."
    std::string text = "共" + std::to_string(partly.size()) + "个体重未完整读成数字：";
    for (std::size_t i = 0; i < partly.size() && i < shown; ++i) {
        if (i > 0) text += "，";
        text += "第" + std::to_string(partly[i].row) + "行“" + PrintableText(partly[i].text) + "”按" +
                std::to_string(partly[i].counted) + "计";
    }
    text += partly.size() > shown ? "，……（全部见附录）" : "。";  // ... (all in the appendix)
    return text;
}

RecordTable RepeatedIdsTable(const RunRecord& record) {
    // rows repeating an earlier row's ID: row, ID, row counted instead
    RecordTable table{"编号重复的行", {}, {"名单行号", "编号", "按此行计"}, {}};
    for (const balance::RepeatedIdRow& r : record.figures.repeatedIds) {
        table.rows.push_back({Count(r.row), Typed(RowId(record, r.row)), Count(r.countedRow)});
    }
    return table;
}

RecordTable RosterTable(const RunRecord& record) {
    RecordTable table{"名单", {}, {"行号", "编号", "体重"}, {}};  // roster: row, ID, weight
    table.rows.reserve(record.roster.size());
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        table.rows.push_back({Count(static_cast<std::int64_t>(r + 1)), Typed(record.roster[r].id),
                              Typed(record.roster[r].weight)});
    }
    return table;
}

}  // namespace run_record

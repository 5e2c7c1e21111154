#include "run_record/record_tables.h"

#include <cmath>
#include <cstdio>

#include "balance/figure_text.h"
#include "run_record/record_design_tables.h"
#include "run_record/record_search_tables.h"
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

// A value the balance test counted: an integer as one, otherwise to 15
// significant digits.
std::string CountedText(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
        return balance::FixedText(value, 0);
    if (!std::isfinite(value)) return balance::FixedText(value, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string RowId(const RunRecord& record, std::uint32_t row) {
    return row >= 1 && row <= record.roster.size() ? record.roster[row - 1].id : std::string();
}

}  // namespace

std::vector<CaptionedValue> RecordHeader(const RunRecord& record) {
    std::vector<CaptionedValue> header = {
        // A version such as 1.0 is a name, not a number.
        {"日期时间", Text(record.dateTime)},                                           // date and time
        {"程序版本", Text(record.programVersion)},                                     // program version
        {"本次启动后第几次分组", Count(record.runNumber)},                             // run number since the start
        {"起始随机种子", Count(record.parameters.seedAtStart)},                        // starting seed
        {"误差范围", Typed(record.parameters.toleranceText)},                          // tolerance as typed
        {"误差范围读作", Number(balance::FixedText(record.parameters.tolerance, 6))},  // tolerance read as
        {"总数", Typed(record.parameters.totalText)},                                  // total as typed
        {"组数", Typed(record.parameters.groupCountText)},                             // group count as typed
        {"检验方式",
         Text(record.parameters.rule == core::BalanceRule::kEveryPair ? "所有组两两比较"  // every pair
                                                                      : "相邻组比较")},   // neighbouring groups
        {"检验所计体重", Text(record.parameters.weights == core::WeightReading::kDecimal
                                  ? "实际体重（含小数）"  // the actual weights, decimals included
                                  : "整数部分")},         // whole-number parts
        {"尝试次数", Count(record.parameters.attempts)},  // attempts
        {"失败次数", Count(record.parameters.failures)},  // failed attempts
        {"名单SHA-256", Text(record.rosterSha256)},       // the roster's digest
    };
    for (CaptionedValue& item : DesignHeader(record)) header.push_back(std::move(item));
    for (CaptionedValue& item : SearchHeader(record)) header.push_back(std::move(item));
    return header;
}

RecordTable GroupMembersTable(const RunRecord& record) {
    RecordTable table{
        "分组名单", {}, {"组别", "序号", "编号", "体重", "名单行号"}, {}};  // groups: group, place, ID, weight, row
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
    const balance::BalanceFigures& figures = record.figures;
    const bool decimalTest = figures.reading == core::WeightReading::kDecimal;
    const int typedDecimals = figures.typedDecimals;
    const int testedDecimals = decimalTest ? typedDecimals : 0;
    const bool notNumbers = !figures.notNumbers.empty();
    // Per group: group and members; the weights as typed (decimals included):
    // [members whose weight is not a number,] sum, mean, SD, minimum, maximum;
    // then the same of what the balance test counted (whole-number parts, or
    // the actual weights when it was asked to count decimals).
    RecordTable table;
    table.title = "各组统计";  // figures per group
    table.headingGroups = {{"", 2},
                           {"按输入的体重（含小数）", notNumbers ? 6u : 5u},
                           {decimalTest ? "检验所计体重（含小数）" : "检验所计体重（整数部分）", 5}};
    table.heading = {"组别", "只数"};
    if (notNumbers) table.heading.push_back("非数字");
    for (const char* caption : {"体重和", "平均", "标准差", "最小", "最大", "检验所计体重和", "检验所计平均",
                                "检验所计标准差", "检验所计最小", "检验所计最大"}) {
        table.heading.push_back(caption);
    }
    for (const balance::GroupFigures& f : figures.groups) {
        std::vector<RecordCell> row = {Count(f.group), Count(f.memberCount)};
        if (notNumbers) row.push_back(Count(f.memberCount - f.typed.count));
        for (const auto& [set, decimals] : {std::pair{&f.typed, typedDecimals}, std::pair{&f.tested, testedDecimals}}) {
            row.push_back(set->count > 0 ? Number(balance::FixedText(set->sum, decimals)) : Text("—"));
            row.push_back(OptionalFixed(set->mean, 2));
            row.push_back(OptionalFixed(set->standardDeviation, 2));
            row.push_back(OptionalFixed(set->minimum, decimals));
            row.push_back(OptionalFixed(set->maximum, decimals));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

RecordTable NeighboursTable(const RunRecord& record) {
    // neighbouring groups: groups, deviation, beyond the tolerance
    RecordTable table{"相邻组相差", {}, {"两组", "检验所用偏差", "超过误差范围"}, {}};
    for (const balance::NeighbourDeviation& n : record.figures.neighbours) {
        table.rows.push_back(
            {Text("第" + std::to_string(n.firstGroup) + "组与第" + std::to_string(n.secondGroup) + "组"),
             Text(balance::DeviationText(n.kind, n.deviation, 2)),
             Text(n.exceedsTolerance ? "是" : "否")});  // yes / no
    }
    return table;
}

std::string LargestDifferenceText(const RunRecord& record) {
    return balance::LargestDifferenceSentence(record.figures);
}

RecordTable PartlyReadTable(const RunRecord& record) {
    // weights not read whole as a number: row, ID, weight as typed, counted as
    RecordTable table{"未完整读成数字的体重", {}, {"名单行号", "编号", "体重（原文）", "计为"}, {}};
    for (const balance::PartlyReadWeight& p : record.figures.partlyRead) {
        table.rows.push_back(
            {Count(p.row), Typed(RowId(record, p.row)), Typed(p.text), Number(CountedText(p.countedValue))});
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
                CountedText(partly[i].countedValue) + "计";
    }
    text += partly.size() > shown ? "，……（全部见附录）" : "。";  // ... (all in the appendix)
    return text;
}

RecordTable NotNumbersTable(const RunRecord& record) {
    // weights that are not numbers: row, ID, weight as typed, why
    RecordTable table{"不是数字的体重（不计入按输入的统计）", {}, {"名单行号", "编号", "体重（原文）", "说明"}, {}};
    for (const balance::NotANumberWeight& n : record.figures.notNumbers) {
        table.rows.push_back({Count(n.row), Typed(RowId(record, n.row)), Typed(n.text),
                              Text(n.outOfRange ? "超出数值范围"        // beyond the range of numbers
                                                : "不是完整的数字")});  // not a complete number
    }
    return table;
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
    // then the design's columns under their captions
    if (record.design) {
        for (const core::DesignColumn& column : record.design->columns) table.heading.push_back(column.caption);
    }
    table.rows.reserve(record.roster.size());
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        table.rows.push_back(
            {Count(static_cast<std::int64_t>(r + 1)), Typed(record.roster[r].id), Typed(record.roster[r].weight)});
        if (r >= record.designCells.size()) continue;
        for (const std::string& cell : record.designCells[r]) table.rows.back().push_back(Typed(cell));
    }
    return table;
}

}  // namespace run_record
